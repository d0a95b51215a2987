#include "gui/InstanceRequest.h"

#include "platform/FileName.h"
#include "platform/LocalSocket.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace {

constexpr char NameEnd = '\0';
const QByteArray ListEnd("\0\0", 2);
constexpr char RequestMark = '\x01';
const QByteArray SoundType("play-sound");
constexpr char AnswerMark = '0';
constexpr char RefusalMark = '1';

} // namespace

TInstanceRequest::TInstanceRequest(int ADescriptor, QObject *AParent)
    : QObject(AParent)
    , FSocket(std::make_unique<Platform::TLocalSocket>(ADescriptor))
    , FWatch(new QSocketNotifier(ADescriptor, QSocketNotifier::Read, this))
    , FTimeLimit(new QTimer(this))
{
    FTimeLimit->setSingleShot(true);
    connect(FTimeLimit, &QTimer::timeout, this, &TInstanceRequest::Finish);
    // Not read here: the request may be whole already, and Received would come
    // before anyone could connect to it. The watch reports it next.
    connect(FWatch, &QSocketNotifier::activated, this, &TInstanceRequest::Read);
    FTimeLimit->start(TInstanceRequest::TimeLimitMs);
}

TInstanceRequest::~TInstanceRequest() = default;

QByteArray TInstanceRequest::Encode(const QStringList &APaths)
{
    QByteArray data;
    for (const QString &path : APaths)
        data += Platform::EncodeFileName(path) + NameEnd;
    return data + NameEnd;
}

QStringList TInstanceRequest::Decode(const QByteArray &ARequest)
{
    QStringList paths;
    for (const QByteArray &name : ARequest.split(NameEnd))
        if (!name.isEmpty())
            paths << Platform::DecodeFileName(name);
    return paths;
}

QByteArray TInstanceRequest::EncodeSound(const QString &ASound)
{
    const QString sound = IsSlotNumber(ASound) ? ASound : Platform::AbsoluteFileName(ASound);
    return RequestMark + SoundType + NameEnd + Platform::EncodeFileName(sound) + NameEnd + RequestMark;
}

bool TInstanceRequest::IsSlotNumber(const QString &ASound)
{
    return !ASound.isEmpty()
           && std::all_of(ASound.begin(), ASound.end(), [](QChar AChar) { return AChar >= u'0' && AChar <= u'9'; });
}

QByteArray TInstanceRequest::EncodeAnswer(const QString &ARefusal)
{
    return ARefusal.isEmpty() ? QByteArray(1, AnswerMark) : RefusalMark + ARefusal.toUtf8();
}

std::optional<QString> TInstanceRequest::DecodeAnswer(const QByteArray &AAnswer)
{
    if (AAnswer == QByteArray(1, AnswerMark))
        return QString();
    if (AAnswer.size() > 1 && AAnswer.front() == RefusalMark)
        return QString::fromUtf8(AAnswer.mid(1));
    return std::nullopt;
}

void TInstanceRequest::Answer(const QString &ARefusal)
{
    // A few bytes into an empty socket buffer: written at once, or the sender
    // is gone. Closing then tells it the answer is whole.
    FSocket->Write(EncodeAnswer(ARefusal), 0);
    Finish();
}

void TInstanceRequest::Read()
{
    // Appended, never copied whole: a sender that streams without end costs
    // only what it sends, up to the limit.
    const qsizetype room = MaxBytes - FData.size();
    bool closed = false;
    const QByteArray data = FSocket->ReadAvailable(room + 1, closed);
    if (FAnswering) {
        if (closed)
            Finish();
        return;
    }
    if (data.size() > room) {
        Finish();
        return;
    }
    FData += data;
    if (FData.startsWith(RequestMark))
        ReadTyped();
    else if (FData.endsWith(ListEnd) || FData == QByteArray(1, NameEnd))
        ReadList();
    // The sender went before its request was whole.
    if (closed)
        Finish();
}

void TInstanceRequest::ReadList()
{
    FTimeLimit->stop();
    const QStringList paths = Decode(FData);
    Finish(); // tells the sender it can end
    emit Received(paths);
}

void TInstanceRequest::ReadTyped()
{
    const qsizetype typeEnd = FData.indexOf(NameEnd);
    const qsizetype argumentEnd = typeEnd < 0 ? -1 : FData.indexOf(NameEnd, typeEnd + 1);
    if (argumentEnd < 0 || FData.size() == argumentEnd + 1)
        return;
    FTimeLimit->stop();
    FAnswering = true;
    const QByteArray type = FData.mid(1, typeEnd - 1);
    if (type != SoundType || FData.size() != argumentEnd + 2 || FData.back() != RequestMark) {
        Answer(QStringLiteral("The running Tonara does not understand this request."));
        return;
    }
    emit SoundRequested(Platform::DecodeFileName(FData.mid(typeEnd + 1, argumentEnd - typeEnd - 1)), this);
}

void TInstanceRequest::Finish()
{
    if (!FSocket->IsOpen())
        return;
    FTimeLimit->stop();
    FWatch->setEnabled(false);
    FSocket->Close();
    deleteLater();
}
