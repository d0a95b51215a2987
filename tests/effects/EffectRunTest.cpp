// One effect run with the real ffmpeg: how it ends and why, its progress, Stop,
// and the tool's question about a file in the way of the work file.

#include "effects/EffectRun.h"

#include "effects/SoundFileHasSamples.h"
#include "process/ProcessRunner.h"
#include "support/SoundInputs.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fixture creates generated inputs once for the whole suite, and for each test a fresh work
// folder and one run. It records that run's ends, its whole output lines and each progress
// fraction.
class EffectRunTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Inputs = new QTemporaryDir;
        ASSERT_TRUE(SoundInputs::Make(Inputs->filePath(QStringLiteral("short.wav")), 0.5));
        // The thirty-second noise input lasts long enough to be stopped halfway through.
        ASSERT_TRUE(SoundInputs::Make(Inputs->filePath(QStringLiteral("long.wav")), 30, QStringLiteral("anoisesrc")));
    }
    static void TearDownTestSuite()
    {
        delete Inputs;
        Inputs = nullptr;
    }

    void SetUp() override
    {
        QObject::connect(&FRun, &TEffectRun::Finished, [this](TRunOutcome AOutcome, const QString &AReason) {
            FEnds.append({AOutcome, AReason});
        });
        QObject::connect(&FRun, &TEffectRun::NewLine, [this](const QString &ALine, TOutputType AType) {
            // Only lines of type otEntireLine are kept; other pieces of output are dropped.
            if (AType == otEntireLine)
                FLines.append(ALine);
        });
        // The fraction is read at every progress change and may be empty when no fraction is
        // known.
        QObject::connect(&FRun, &TEffectRun::ProgressChanged, [this] { FFractions.append(FRun.Fraction()); });
    }

    static QString Input(const char *AName) { return Inputs->filePath(QString::fromUtf8(AName)); }
    QString Work() const { return FWork.filePath(QStringLiteral("work.wav")); }
    // A job is made of the input, a voice with default stages plus the named effect, and the work
    // file.
    TEffectJob Job(const QString &AInput, const char *AEffect = "Robot") const
    {
        return {AInput, {{}, TEffectChoice(QString::fromUtf8(AEffect))}, Work()};
    }
    // This waits up to 60 seconds for the first Finished.
    bool WaitForEnd() { return WaitUntil([this] { return !FEnds.isEmpty(); }, 60000); }

    struct TEnd
    {
        TRunOutcome Outcome;
        QString Reason;
    };
    static QTemporaryDir *Inputs;
    QTemporaryDir FWork;
    TEffectRun FRun;
    QList<TEnd> FEnds;
    QStringList FLines;
    QList<std::optional<double>> FFractions;
};

QTemporaryDir *EffectRunTest::Inputs = nullptr;

TEST_F(EffectRunTest, CompletesIntoItsWorkFileWithProgressToTheEnd)
{
    // A stale work file exists before the run starts; the run must still complete into it, and the
    // file must then hold real samples.
    QFile stale(Work());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("an earlier result");
    stale.close();
    FRun.Start(Job(Input("short.wav")));
    EXPECT_TRUE(FRun.IsRunning());
    // Checked right after Start: Finished must not be emitted synchronously from within Start.
    EXPECT_TRUE(FEnds.isEmpty()) << "the end is reported from the event loop only";
    ASSERT_TRUE(WaitForEnd());
    ASSERT_EQ(FEnds.size(), 1);
    EXPECT_EQ(FEnds[0].Outcome, TRunOutcome::Complete);
    EXPECT_EQ(FEnds[0].Reason, QString());
    EXPECT_TRUE(SoundFileHasSamples(Work()));
    ASSERT_FALSE(FFractions.isEmpty());
    ASSERT_TRUE(FFractions.last().has_value());
    // The last known fraction must be within 0.05 of 1.
    EXPECT_NEAR(*FFractions.last(), 1.0, 0.05);
}

TEST_F(EffectRunTest, FailuresCarryTheirReason)
{
    const struct
    {
        const char *Name;
        QString Input;
        const char *Effect;
        const char *ReasonPart;
    } cases[] = {
        {"missing input", Input("missing.wav"), "Robot", "No such file"},
        {"not sound", Inputs->path(), "Robot", "Is a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // FRun is reused for each case, so the recorded ends are cleared first.
        FEnds.clear();
        FRun.Start(Job(c.Input, c.Effect));
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(FEnds[0].Outcome, TRunOutcome::Error);
        EXPECT_TRUE(FEnds[0].Reason.contains(QString::fromUtf8(c.ReasonPart))) << FEnds[0].Reason.toStdString();
        // Outcome() and Reason() keep the last end after the signal has gone out.
        EXPECT_EQ(FRun.Outcome(), TRunOutcome::Error);
        EXPECT_EQ(FRun.Reason(), FEnds[0].Reason);
    }
}

TEST_F(EffectRunTest, StopHalfWayEndsAborted)
{
    FRun.Start(Job(Input("long.wav")));
    // Stop is called only once a positive fraction has arrived, so the conversion is really under
    // way.
    ASSERT_TRUE(WaitUntil([this] { return !FFractions.isEmpty() && FFractions.last().value_or(0) > 0; }, 60000));
    FRun.Stop();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(FEnds[0].Outcome, TRunOutcome::Aborted);
    EXPECT_EQ(FEnds[0].Reason, QStringLiteral("stopped"));
}

TEST_F(EffectRunTest, ThingInTheWayOfTheWorkFileIsAnsweredOnceAndEndsInError)
{
    // The run cannot delete a folder at the work file's name, so the tool asks
    // whether to replace it. With the answer echoed into the output, each
    // answer sent shows as one line.
    ASSERT_TRUE(QDir().mkpath(Work() + QStringLiteral("/kept")));
    // Whatever is written to the tool's input also appears among the output lines.
    FRun.Runner()->SetInputToOutput(true);
    bool startError = false;
    // This handler records any failure to start the process; the test requires that none happened.
    FRun.Runner()->SetOnExecuteError([&](QObject *, const std::exception &, bool &AHandled) {
        startError = AHandled = true;
    });
    FRun.Start(Job(Input("short.wav")));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(FEnds[0].Outcome, TRunOutcome::Error);
    EXPECT_FALSE(startError);
    // Exactly one whole line must hold both the "[y/N]" prompt and an N at its end, which is the
    // echoed answer.
    EXPECT_EQ(FLines.filter(QRegularExpression(QStringLiteral("N\\r?\\n?$"))).filter(QStringLiteral("[y/N]")).size(), 1)
        << FLines.join(QLatin1Char('|')).toStdString();
    // The folder and its content are left in place.
    EXPECT_TRUE(QFileInfo(Work() + QStringLiteral("/kept")).isDir());
}

TEST_F(EffectRunTest, InputThatIsTheWorkFileIsReadFromACopy)
{
    FRun.Start(Job(Input("short.wav")));
    ASSERT_TRUE(WaitForEnd());
    FEnds.clear();
    // The second run takes the first run's work file as its input and writes to that same path; it
    // must still end Complete with samples.
    FRun.Start(Job(Work(), "Reverse"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(FEnds[0].Outcome, TRunOutcome::Complete) << FEnds[0].Reason.toStdString();
    EXPECT_TRUE(SoundFileHasSamples(Work()));
}

} // namespace
