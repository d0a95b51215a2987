// PostForm and PostWithFallback against a real HTTP/HTTPS server on 127.0.0.1;
// PostWithFallback also as the update check makes it, in its own program.
#include "online/ChildPost.h"
#include "online/EWebRequest.h"
#include "online/FormPost.h"
#include "support/OnlineFixture.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "support/CaseName.h"
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/QtPrinters.h"

namespace {

using TPairs = TRecordedRequest::TPairs;

// "127.0.0.1:<port>" with nothing listening on the port.
QString ClosedAuthority()
{
    // Binds a fresh socket to port 0 on the loopback address so the kernel picks a free port,
    // reads that port back with getsockname and closes the socket without ever listening, so a
    // connection to it is refused at once rather than left to time out.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    close(probe);
    return QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
}

// A listening socket on 127.0.0.1 whose accept queue is full: the kernel drops
// every further connection attempt, so the TCP handshake is never answered, as
// with a peer that has gone silent on a real network.
class TFullListener
{
public:
    // FListener already holds its socket here, because default member initializers run before the
    // constructor body; the body binds it to a kernel-chosen loopback port and reads that port
    // back for Authority.
    TFullListener()
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(FListener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        // A backlog of 0 keeps the accept queue as short as the kernel allows, so the two filler
        // connections below are enough to leave a further handshake unanswered.
        listen(FListener, 0);
        getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length);
        FPort = ntohs(address.sin_port);
        // Never accepted: the first completes the handshake and fills the queue.
        for (int &filler : FFillers) {
            // Non-blocking, so connect returns at once instead of waiting on a handshake that the
            // full queue never answers.
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
    }
    // Closes the fillers first, then the listener; the descriptors belong to this object alone.
    ~TFullListener()
    {
        for (const int filler : FFillers)
            close(filler);
        close(FListener);
    }
    // Copying is deleted because the destructor closes the descriptors, and two copies would close
    // the same numbers twice.
    TFullListener(const TFullListener &) = delete;
    TFullListener &operator=(const TFullListener &) = delete;

    QString Authority() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }

private:
    int FListener = socket(AF_INET, SOCK_STREAM, 0);
    int FFillers[2] = {-1, -1};
    int FPort = 0;
};

// Eleven form items meant to break a naive encoder: separators inside values, leading and trailing
// blanks, non-Latin letters, every kind of line break and reserved URL characters. Compared with
// TrickyPairs, "=no name" and "no equals sign" must be absent from what the server decodes,
// "empty=" must arrive with an empty value, and "ünïcode name=v" checks a non-ASCII name.
const QStringList TrickyFields = {
    QStringLiteral("plain=value"),
    QStringLiteral("equals=a=b==c"),
    QStringLiteral("amp=x&y=z&"),
    QStringLiteral("blanks=  two  blanks  "),
    QStringLiteral("letters=Grüße, Ñandú, Ελληνικά, 日本語"),
    QStringLiteral("breaks=one\r\ntwo\nthree\rfour"),
    QStringLiteral("marks=1+1=2 100% ?#;/"),
    QStringLiteral("empty="),
    QStringLiteral("=no name"),
    QStringLiteral("no equals sign"),
    QStringLiteral("ünïcode name=v"),
};

// What the server decodes: the items with a name, in order, intact.
const TPairs TrickyPairs = {
    {QStringLiteral("plain"), QStringLiteral("value")},
    {QStringLiteral("equals"), QStringLiteral("a=b==c")},
    {QStringLiteral("amp"), QStringLiteral("x&y=z&")},
    {QStringLiteral("blanks"), QStringLiteral("  two  blanks  ")},
    {QStringLiteral("letters"), QStringLiteral("Grüße, Ñandú, Ελληνικά, 日本語")},
    {QStringLiteral("breaks"), QStringLiteral("one\r\ntwo\nthree\rfour")},
    {QStringLiteral("marks"), QStringLiteral("1+1=2 100% ?#;/")},
    {QStringLiteral("empty"), QStringLiteral("")},
    {QStringLiteral("ünïcode name"), QStringLiteral("v")},
};

// One transport case: the scheme put in front of the URL and the Content-Type and Connection
// header values the server must record for it.
struct TSchemeCase
{
    const char *Name;
    QString Scheme;
    QString ContentType;
    QString Connection; // null: the header must not be sent
};

class PostFormRequest : public OnlineFixture, public ::testing::WithParamInterface<TSchemeCase>
{};

} // namespace

TEST_P(PostFormRequest, SendsExactlyTheForm)
{
    // The first script answers over https and the second over http, so the reply text alone shows
    // which transport PostForm used.
    TFormServer server(Answer(QStringLiteral("over https")), Answer(QStringLiteral("over http")));
    const QString url = GetParam().Scheme + QStringLiteral("://") + server.Authority() + QStringLiteral("/php/x.php");
    EXPECT_EQ(PostForm(url, TrickyFields), QStringLiteral("over ") + GetParam().Scheme);

    // Requests(1) collects the recorded requests; the size check makes a repeated or duplicated
    // POST fail the test.
    const QList<TRecordedRequest> requests = server.Requests(1);
    ASSERT_EQ(requests.size(), 1);
    const TRecordedRequest &request = requests.first();
    // The server records the scheme it was reached on, so a request sent over the wrong transport
    // fails here even when the reply text matches.
    EXPECT_EQ(request.Scheme, GetParam().Scheme);
    EXPECT_EQ(request.Method, QStringLiteral("POST"));
    EXPECT_EQ(request.Path, QStringLiteral("/php/x.php"));
    // The case values make the transports differ: https sends the type with "; charset=UTF-8" and
    // "Connection: close", while http sends the bare type and no Connection header.
    EXPECT_EQ(request.Header(QStringLiteral("Content-Type")), GetParam().ContentType);
    EXPECT_EQ(request.Header(QStringLiteral("Connection")), GetParam().Connection);
    EXPECT_EQ(request.Fields, TrickyPairs);
    // No "&" may follow the last item, as it would if the encoder wrote a separator after every
    // item.
    EXPECT_FALSE(request.Body.endsWith('&'));
    // Blanks are encoded as "+", so "  two  blanks  " must appear as "++two++blanks++"; an
    // encoding with "%20" would decode to the same field but fail this check.
    EXPECT_TRUE(request.Body.contains("blanks=++two++blanks++")) << request.Body.constData();
    // None of these headers may go out, so no identity, credentials or Expect handshake travel
    // with the form.
    for (const char *absent : {"User-Agent", "Cookie", "Authorization", "Proxy-Authorization", "Expect"})
        EXPECT_FALSE(request.HasHeader(QString::fromLatin1(absent))) << absent;
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, PostFormRequest,
    ::testing::Values(
        TSchemeCase{"Https", QStringLiteral("https"),
                    QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8"), QStringLiteral("close")},
        TSchemeCase{"Http", QStringLiteral("http"), QStringLiteral("application/x-www-form-urlencoded"), QString()}),
    CaseName<TSchemeCase>);

namespace {

// One server behaviour for one scheme and how PostForm must end: when Fails is set an EWebRequest
// is expected, otherwise the returned text must equal Reply; MinMs and MaxMs bound the time in
// both cases.
struct TReplyCase
{
    const char *Name;
    QString Scheme;
    TServerScript Script;
    bool Fails;
    int MinMs; // the attempt lasts at least this long
    int MaxMs; // and at most this long
    QString Reply;
};

// Replaces the script's body; an empty AContentType keeps the type the script already had, and
// AEncoding, UTF-8 unless given, is stored as the script's BodyEncoding.
TServerScript WithBody(TServerScript AScript, const QString &ABody, const QString &AContentType = {},
                       const QString &AEncoding = QStringLiteral("utf-8"))
{
    AScript.Body = ABody;
    if (!AContentType.isEmpty())
        AScript.ContentType = AContentType;
    AScript.BodyEncoding = AEncoding;
    return AScript;
}

// A normal answer held back by ASeconds; at 2.0 s it stays under the 3 s limit for the whole
// reply, so the case expects success after 1.9 to 3 s.
TServerScript Delayed(double ASeconds)
{
    TServerScript script = Answer(QStringLiteral("late but in time"));
    script.Delay = ASeconds;
    return script;
}

TServerScript Trickling()
{
    // Twelve bytes, one every half second: the reply would take six seconds.
    TServerScript script = Answer(QStringLiteral("slowly sent."));
    // The 3 s limit for the whole reply ends the attempt long before the six seconds are up, so
    // both trickling cases expect an error between 2.9 and 4.5 s.
    script.Trickle = 0.5;
    return script;
}

// ARepeat kibibytes of "x", with or without a declared length.
TServerScript Kibibytes(int ARepeat, bool ADeclareLength)
{
    // Repeat multiplies the 1024-character body, so Kibibytes(64, false) must come back as 64 ×
    // 1024 = 65536 "x" characters.
    TServerScript script = Answer(QString(1024, u'x'));
    script.Repeat = ARepeat;
    // Lets the size limit be tested both with a declared length (65 KiB) and without one (4096
    // KiB).
    script.DeclareLength = ADeclareLength;
    return script;
}

class PostFormReply : public OnlineFixture, public ::testing::WithParamInterface<TReplyCase>
{};

} // namespace

// One attempt: a reply, or an error within the time-outs (3 s to connect, then
// 3 s for the whole reply).
TEST_P(PostFormReply, ReplyOrError)
{
    const TReplyCase &c = GetParam();
    // The same script serves both schemes, so c.Scheme alone decides which transport the single
    // attempt takes.
    TFormServer server(c.Script, c.Script);
    const QString url = c.Scheme + QStringLiteral("://") + server.Authority() + QStringLiteral("/");
    QElapsedTimer clock;
    clock.start();
    if (c.Fails) {
        EXPECT_THROW(PostForm(url, {QStringLiteral("a=b")}), EWebRequest);
    } else {
        EXPECT_EQ(PostForm(url, {QStringLiteral("a=b")}), c.Reply);
    }
    // Time is checked on success and failure alike: quick failures must stay under 2 s, while
    // silent or trickling servers must last close to the 3 s limit, which shows the error came
    // from a time-out and not from an earlier failure.
    EXPECT_GE(clock.elapsed(), c.MinMs);
    EXPECT_LE(clock.elapsed(), c.MaxMs);
}

// Quick cases end within 2 s, silent and trickling servers fail between 2.9 and 4.5 s, and a 2 s
// delay succeeds after 1.9 to 3 s. Over https a 500 page comes back as the reply, while 500 and
// 404 over http throw. A Latin-1 body declared as ISO-8859-1 and a UTF-8 body without a charset
// both decode to "Grüße", with the CRLF kept. 64 KiB is taken whole; 65 KiB declared and 4096 KiB
// undeclared both fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostFormReply,
    ::testing::Values(
        TReplyCase{"HttpsErrorPageIsAReply", QStringLiteral("https"), Answer(QStringLiteral("<h1>Oops</h1>"), 500),
                   false, 0, 2000, QStringLiteral("<h1>Oops</h1>")},
        TReplyCase{"HttpErrorStatusIsAnError",
                   QStringLiteral("http"),
                   Answer(QStringLiteral("<h1>Oops</h1>"), 500),
                   true,
                   0,
                   2000,
                   {}},
        TReplyCase{
            "HttpNotFoundIsAnError", QStringLiteral("http"), Answer(QStringLiteral("gone"), 404), true, 0, 2000, {}},
        TReplyCase{
            "HttpsDroppedConnection", QStringLiteral("https"), Behaviour(QStringLiteral("drop")), true, 0, 2000, {}},
        TReplyCase{
            "HttpDroppedConnection", QStringLiteral("http"), Behaviour(QStringLiteral("drop")), true, 0, 2000, {}},
        TReplyCase{"HttpsCertificateForAnotherName",
                   QStringLiteral("https"),
                   Behaviour(QStringLiteral("wrong_name")),
                   true,
                   0,
                   2000,
                   {}},
        TReplyCase{"HttpNotHttp", QStringLiteral("http"), Behaviour(QStringLiteral("garbage")), true, 0, 2000, {}},
        TReplyCase{"HttpsNotHttp", QStringLiteral("https"), Behaviour(QStringLiteral("garbage")), true, 0, 2000, {}},
        TReplyCase{"HttpsNoAnswer", QStringLiteral("https"), Behaviour(QStringLiteral("silent")), true, 2900, 4500, {}},
        TReplyCase{"HttpNoAnswer", QStringLiteral("http"), Behaviour(QStringLiteral("silent")), true, 2900, 4500, {}},
        TReplyCase{"HttpsTooSlowAReply", QStringLiteral("https"), Trickling(), true, 2900, 4500, {}},
        TReplyCase{"HttpTooSlowAReply", QStringLiteral("http"), Trickling(), true, 2900, 4500, {}},
        TReplyCase{"HttpsLateButInTime", QStringLiteral("https"), Delayed(2.0), false, 1900, 3000,
                   QStringLiteral("late but in time")},
        TReplyCase{"Latin1Reply", QStringLiteral("https"),
                   WithBody(Answer({}), QStringLiteral("Grüße"), QStringLiteral("text/plain; charset=ISO-8859-1"),
                            QStringLiteral("latin-1")),
                   false, 0, 2000, QStringLiteral("Grüße")},
        TReplyCase{"Utf8ReplyWithoutCharset", QStringLiteral("http"),
                   WithBody(Answer({}), QStringLiteral("Grüße\r\n"), QStringLiteral("text/plain")), false, 0, 2000,
                   QStringLiteral("Grüße\r\n")},
        // The protocol's replies are a few lines; a longer one is not read on.
        TReplyCase{"LongestReplyTaken", QStringLiteral("http"), Kibibytes(64, false), false, 0, 2000,
                   QString(64 * 1024, u'x')},
        TReplyCase{"DeclaredTooLong", QStringLiteral("https"), Kibibytes(65, true), true, 0, 2000, QString()},
        TReplyCase{"UndeclaredTooLong", QStringLiteral("http"), Kibibytes(4096, false), true, 0, 2000, QString()}),
    CaseName<TReplyCase>);

class PostFormTrust : public OnlineFixture
{};

TEST_F(PostFormTrust, RefusedConnectionFailsAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(PostForm(QStringLiteral("https://") + ClosedAuthority() + QStringLiteral("/"), {}), EWebRequest);
    EXPECT_THROW(PostForm(QStringLiteral("http://") + ClosedAuthority() + QStringLiteral("/"), {}), EWebRequest);
    // Both schemes against a port with no listener must throw, together in under a second, so a
    // refused connection is never waited out like a silent one.
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(PostFormTrust, SystemStoreDoesNotKnowTheTestAuthority)
{
    // Both scripts answer normally, so the only way for the https call to fail is the certificate
    // check.
    TFormServer server(Answer(QStringLiteral("secret")), Answer(QStringLiteral("plain")));
    // With the authority file set to a null string, the test server's own authority is no longer
    // trusted, so the TLS handshake must fail.
    SetCertificateAuthorityFile(QString());
    EXPECT_THROW(PostForm(QStringLiteral("https://") + server.Authority() + QStringLiteral("/"), {}), EWebRequest);
    // No request is recorded within 300 ms, so the form never went out over the rejected
    // connection, and PostForm did not retry over http.
    EXPECT_TRUE(server.Requests(1, 300).isEmpty());
}

TEST_F(PostFormTrust, SchemeTestIsCaseSensitive)
{
    // "HTTPS://" is not the secure transport's prefix; libcurl still speaks TLS
    // for it, but without the secure transport's headers.
    TFormServer server(Answer(QStringLiteral("secure")), Answer(QStringLiteral("plain")));
    EXPECT_EQ(PostForm(QStringLiteral("HTTPS://") + server.Authority() + QStringLiteral("/"), {QStringLiteral("a=1")}),
              QStringLiteral("secure"));
    const QList<TRecordedRequest> requests = server.Requests(1);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().Header(QStringLiteral("Content-Type")),
              QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_FALSE(requests.first().HasHeader(QStringLiteral("Connection")));
}

namespace {

// Https and Http script the two transports separately, so a case can fail one and answer on the
// other.
struct TFallbackCase
{
    const char *Name;
    TServerScript Https;
    TServerScript Http;
    QString Reply;       // null: the caller gets an error
    QStringList Schemes; // the requests the server records, in order
    int MinMs;
    int MaxMs;
};

using TFallbackPost = QString (*)(const QString &AAddress, const QStringList &AFields, std::stop_token AStop);

// Run is shared by both test bodies, so the in-process call and the call through the check program
// face the same cases and checks.
class PostWithFallbackCases : public OnlineFixture, public ::testing::WithParamInterface<TFallbackCase>
{
protected:
    void Run(TFallbackPost APost);
};

} // namespace

TEST_P(PostWithFallbackCases, HttpOnlyAfterAnHttpsError)
{
    Run(PostWithFallback);
}

// The same through the update check's program: fields, reply and errors cross
// the pipes intact.
TEST_P(PostWithFallbackCases, SameInTheCheckProgram)
{
    // PostWithFallbackInChild has the same signature as PostWithFallback, so it fits into Run
    // unchanged.
    Run(PostWithFallbackInChild);
}

// Passes the address without a scheme because the fallback chooses the scheme itself. The
// default-constructed std::stop_token has no stop state, so a stop can never be requested during
// the call.
void PostWithFallbackCases::Run(TFallbackPost APost)
{
    const TFallbackCase &c = GetParam();
    TFormServer server(c.Https, c.Http);
    QElapsedTimer clock;
    clock.start();
    if (c.Reply.isNull()) {
        EXPECT_THROW(APost(server.Authority() + QStringLiteral("/php/check2.php"), TrickyFields, {}), EWebRequest);
    } else {
        EXPECT_EQ(APost(server.Authority() + QStringLiteral("/php/check2.php"), TrickyFields, {}), c.Reply);
    }
    EXPECT_GE(clock.elapsed(), c.MinMs);
    EXPECT_LE(clock.elapsed(), c.MaxMs);

    // Waits a little beyond the expected requests, so a stray one is seen too.
    const QList<TRecordedRequest> requests = server.Requests(static_cast<int>(c.Schemes.size()) + 1, 500);
    // The recorded order must equal c.Schemes, so https must come before http, and every recorded
    // attempt must carry all the TrickyPairs fields decoded intact.
    QStringList schemes;
    for (const TRecordedRequest &request : requests) {
        schemes += request.Scheme;
        EXPECT_EQ(request.Path, QStringLiteral("/php/check2.php"));
        EXPECT_EQ(request.Fields, TrickyPairs) << "the same fields on every attempt";
    }
    EXPECT_EQ(schemes, c.Schemes);
}

// Http is tried only after an https attempt ends without an HTTP reply: an https 503 page is the
// answer and no http request follows, while a drop, a wrong certificate name, non-HTTP bytes or
// silence lead to http. The server records no request from a dropped https connection or a
// rejected certificate. Each silent attempt costs about 3 s, so two cost 5800 to 8500 ms, and an
// http 503 after a failed https attempt is an error rather than a reply.
INSTANTIATE_TEST_SUITE_P(Cases, PostWithFallbackCases,
                         ::testing::Values(TFallbackCase{"HttpsAnswers",
                                                         Answer(QStringLiteral("secure")),
                                                         Answer(QStringLiteral("plain")),
                                                         QStringLiteral("secure"),
                                                         {QStringLiteral("https")},
                                                         0,
                                                         2000},
                                           TFallbackCase{"HttpsDroppedThenHttp",
                                                         Behaviour(QStringLiteral("drop")),
                                                         Answer(QStringLiteral("plain")),
                                                         QStringLiteral("plain"),
                                                         {QStringLiteral("http")},
                                                         0,
                                                         2000},
                                           TFallbackCase{"HttpsErrorPageNoFallback",
                                                         Answer(QStringLiteral("<h1>503</h1>"), 503),
                                                         Answer(QStringLiteral("plain")),
                                                         QStringLiteral("<h1>503</h1>"),
                                                         {QStringLiteral("https")},
                                                         0,
                                                         2000},
                                           TFallbackCase{"HttpsNoAnswerThenHttp",
                                                         Behaviour(QStringLiteral("silent")),
                                                         Answer(QStringLiteral("plain")),
                                                         QStringLiteral("plain"),
                                                         {QStringLiteral("https"), QStringLiteral("http")},
                                                         2900,
                                                         4500},
                                           TFallbackCase{"CertificateNameMismatchThenHttp",
                                                         Behaviour(QStringLiteral("wrong_name")),
                                                         Answer(QStringLiteral("plain")),
                                                         QStringLiteral("plain"),
                                                         {QStringLiteral("http")},
                                                         0,
                                                         2000},
                                           TFallbackCase{"HttpsNotHttpThenHttp",
                                                         Behaviour(QStringLiteral("garbage")),
                                                         Answer(QStringLiteral("plain")),
                                                         QStringLiteral("plain"),
                                                         {QStringLiteral("https"), QStringLiteral("http")},
                                                         0,
                                                         2000},
                                           TFallbackCase{"BothDropped",
                                                         Behaviour(QStringLiteral("drop")),
                                                         Behaviour(QStringLiteral("drop")),
                                                         QString(),
                                                         {},
                                                         0,
                                                         2000},
                                           TFallbackCase{"HttpsDroppedHttpErrorStatus",
                                                         Behaviour(QStringLiteral("drop")),
                                                         Answer(QStringLiteral("busy"), 503),
                                                         QString(),
                                                         {QStringLiteral("http")},
                                                         0,
                                                         2000},
                                           TFallbackCase{"BothSilent",
                                                         Behaviour(QStringLiteral("silent")),
                                                         Behaviour(QStringLiteral("silent")),
                                                         QString(),
                                                         {QStringLiteral("https"), QStringLiteral("http")},
                                                         5800,
                                                         8500}),
                         CaseName<TFallbackCase>);

TEST_F(PostFormTrust, NothingListeningOnEitherScheme)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(PostWithFallback(ClosedAuthority() + QStringLiteral("/php/check2.php"), {}), EWebRequest);
    // With no listener on either scheme both attempts are refused, and the whole call must throw
    // in under a second, with no time-out spent on either attempt.
    EXPECT_LT(clock.elapsed(), 1000);
}

namespace {

class PostFormUnanswered : public OnlineFixture, public ::testing::WithParamInterface<const char *>
{};

} // namespace

// Nothing answers the handshake: the attempt ends by its connect time-out.
TEST_P(PostFormUnanswered, HandshakeEndsByTheConnectTimeOut)
{
    // Lives for the whole attempt; its destructor closes the fillers and the listener afterwards.
    const TFullListener listener;
    const QString url = QString::fromLatin1(GetParam()) + QStringLiteral("://") + listener.Authority() + u'/';
    // try and catch rather than EXPECT_THROW, so the text of the error can be checked.
    try {
        PostForm(url, {QStringLiteral("a=b")});
        ADD_FAILURE() << "a reply from a listener that never accepts";
    } catch (const EWebRequest &error) {
        // libcurl's own connect time-out, not the wait for a reply.
        const std::string text = error.what();
        EXPECT_NE(text.find("Timeout was reached: Failed to connect"), std::string::npos) << text;
    }
}

// Runs for both schemes; for https the attempt fails before TLS can begin, because the TCP
// handshake never completes.
INSTANTIATE_TEST_SUITE_P(Schemes, PostFormUnanswered, ::testing::Values("https", "http"));
