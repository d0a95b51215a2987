// The batch engine with the real ffmpeg: ends reported per input, results saved
// while the event loop turns, Stop and destruction during a save. Also run
// under the address and thread sanitizers.

#include "effects/EffectBatch.h"

#include "effects/SoundFileHasSamples.h"
#include "support/AudioFiles.h"
#include "support/SoundInputs.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The fixture makes one folder of generated inputs for the whole suite. For each test it makes a
// fresh work folder, a fresh output folder and a batch whose start, per-item end and finish
// signals are recorded for the checks.
class EffectBatchTest : public ::testing::Test
{
protected:
    // Two half-second inputs and one thirty-second noise input are created. The long one keeps a
    // run going while Stop, Skip or destruction lands on it. A failed ASSERT here only leaves this
    // function.
    static void SetUpTestSuite()
    {
        Inputs = new QTemporaryDir;
        ASSERT_TRUE(SoundInputs::Make(Inputs->filePath(QStringLiteral("a.wav")), 0.5));
        ASSERT_TRUE(SoundInputs::Make(Inputs->filePath(QStringLiteral("b.wav")), 0.5));
        ASSERT_TRUE(SoundInputs::Make(Inputs->filePath(QStringLiteral("long.wav")), 30, QStringLiteral("anoisesrc")));
    }
    static void TearDownTestSuite()
    {
        delete Inputs;
        Inputs = nullptr;
    }

    // Only the fixture's own batch is wired here; tests that build their own batch call Watch on
    // it themselves.
    void SetUp() override { Watch(FBatch); }

    // ItemFinished records the outcome text and reason keyed by input index, so a later end for
    // the same index replaces the earlier one rather than adding a new entry.
    void Watch(TEffectBatch &ABatch)
    {
        ABatch.SetVoice({{}, TEffectChoice(QStringLiteral("Robot"))});
        // Per-run work files are placed inside FWork, which lets the tests count them there.
        ABatch.SetWorkFileBase(FWork.filePath(QStringLiteral("output.wav")));
        QObject::connect(&ABatch, &TEffectBatch::ItemStarted, [this](int AIndex) { FStarted.append(AIndex); });
        QObject::connect(&ABatch, &TEffectBatch::ItemFinished,
                         [this](int AIndex, TRunOutcome AOutcome, const QString &AReason) {
                             FEnds[AIndex] = RunOutcomeText(AOutcome);
                             FReasons[AIndex] = AReason;
                         });
        QObject::connect(&ABatch, &TEffectBatch::Finished, [this] { ++FFinished; });
    }

    static QString Input(const char *AName) { return Inputs->filePath(QString::fromUtf8(AName)); }
    QString Out(const char *AName) const { return FOut.filePath(QString::fromUtf8(AName)); }
    // Only files are listed, so the check is that no work file is left, whatever folders might
    // exist.
    QStringList WorkFolder() const { return QDir(FWork.path()).entryList(QDir::Files); }
    // Hidden files are listed too, so any file left in the output folder counts, whatever its
    // name.
    QStringList OutFolder() const { return QDir(FOut.path()).entryList(QDir::Files | QDir::Hidden); }

    static QTemporaryDir *Inputs;
    QTemporaryDir FWork;
    QTemporaryDir FOut;
    TEffectBatch FBatch;
    QList<int> FStarted;
    QMap<int, QString> FEnds;
    QMap<int, QString> FReasons;
    int FFinished = 0;
};

QTemporaryDir *EffectBatchTest::Inputs = nullptr;

TEST_F(EffectBatchTest, RunsEveryInputSavesEachResultAndReportsEachEnd)
{
    FBatch.SetJobs(2);
    // The four items are an mp3 target, a missing input, a wav target and one with an empty
    // target. The last one ends Complete but has no target to save to, so only two files appear in
    // the output folder.
    FBatch.Start({{Input("a.wav"), Out("a.mp3")},
                  {Input("missing.wav"), Out("missing.wav")},
                  {Input("b.wav"), Out("b.wav")},
                  {Input("a.wav"), QString()}});
    // This is checked right after Start, before the event loop turns: with two jobs, two work
    // files exist side by side.
    EXPECT_EQ(WorkFolder().size(), 2) << "one new work file per run at once";
    ASSERT_TRUE(WaitUntil([this] { return FFinished == 1; }, 60000));
    EXPECT_EQ(FStarted, (QList<int>{0, 1, 2, 3}));
    // QMap::values() comes back ordered by key, so the ends are listed by input index 0 to 3,
    // whatever order they finished in.
    EXPECT_EQ(FEnds.values(), (QStringList{"Complete", "Error", "Complete", "Complete"}));
    EXPECT_TRUE(FReasons[1].contains(QStringLiteral("No such file"))) << FReasons[1].toStdString();
    // The target's suffix decides the saved format, so the .mp3 target must probe as mp3.
    EXPECT_EQ(SoundInputs::Probe(Out("a.mp3")).FormatName, QStringLiteral("mp3"));
    EXPECT_TRUE(SoundFileHasSamples(Out("b.wav")));
    EXPECT_EQ(OutFolder(), (QStringList{"a.mp3", "b.wav"}));
    EXPECT_EQ(WorkFolder(), QStringList()) << "the work files go at the end";
    EXPECT_FALSE(FBatch.IsRunning());
}

TEST_F(EffectBatchTest, AFailedSaveIsAnErrorWithItsReason)
{
    // The run itself can succeed; the save into a folder that does not exist is what fails, and
    // its reason must start with "cannot save \"".
    FBatch.Start({{Input("a.wav"), FOut.filePath(QStringLiteral("no/such/folder/a.wav"))}});
    ASSERT_TRUE(WaitUntil([this] { return FFinished == 1; }, 60000));
    EXPECT_EQ(FEnds[0], QStringLiteral("Error"));
    EXPECT_TRUE(FReasons[0].startsWith(QStringLiteral("cannot save \""))) << FReasons[0].toStdString();
}

TEST_F(EffectBatchTest, StopEndsEveryRunAbortedSavesNothingAndStartsNoMore)
{
    FBatch.SetJobs(2);
    // Both jobs take the two long runs, so the short third input is still waiting when Stop
    // arrives and is never started or reported.
    FBatch.Start({{Input("long.wav"), Out("1.mp3")}, {Input("long.wav"), Out("2.mp3")}, {Input("a.wav"), Out("3.wav")}});
    // Stop is called only after both runs have started, so both are truly under way when it comes.
    ASSERT_TRUE(WaitUntil([this] { return FStarted.size() == 2; }));
    FBatch.Stop();
    ASSERT_TRUE(WaitUntil([this] { return FFinished == 1; }, 60000));
    EXPECT_EQ(FEnds.values(), (QStringList{"Aborted", "Aborted"}));
    EXPECT_EQ(FStarted, (QList<int>{0, 1}));
    EXPECT_EQ(OutFolder(), QStringList());
    EXPECT_EQ(WorkFolder(), QStringList());
}

TEST_F(EffectBatchTest, ASkippedInputIsNeitherRunNorReported)
{
    // The long first input keeps the other inputs waiting while the Skip calls are made.
    FBatch.Start({{Input("long.wav"), Out("1.wav")}, {Input("a.wav"), Out("2.wav")}, {Input("b.wav"), Out("3.wav")}});
    ASSERT_TRUE(WaitUntil([this] { return FStarted.size() == 1; }));
    FBatch.Skip(0); // under way: it goes on
    // Item 2 is skipped before it starts, so it gets no start signal, no end signal and no output
    // file.
    FBatch.Skip(2);
    ASSERT_TRUE(WaitUntil([this] { return FFinished == 1; }, 60000));
    EXPECT_EQ(FStarted, (QList<int>{0, 1}));
    EXPECT_EQ(FEnds.keys(), (QList<int>{0, 1}));
    EXPECT_EQ(OutFolder(), (QStringList{"1.wav", "2.wav"}));

    // The last input left out: the batch still ends.
    FStarted.clear();
    // The same batch is started a second time; FEnds is not cleared, and FFinished keeps counting,
    // so the second finish brings it to 2.
    FBatch.Start({{Input("a.wav"), Out("4.wav")}, {Input("b.wav"), Out("5.wav")}});
    // Skipping the last input right after Start still has to let the batch emit Finished.
    FBatch.Skip(1);
    ASSERT_TRUE(WaitUntil([this] { return FFinished == 2; }, 60000));
    EXPECT_EQ(FStarted, (QList<int>{0}));
}

TEST_F(EffectBatchTest, DestroyedDuringAConversionLeavesNothingHalfDone)
{
    auto batch = std::make_unique<TEffectBatch>();
    Watch(*batch);
    // Reverse needs the whole input, which makes it a conversion that writes a new file beside the
    // target.
    batch->SetVoice({{}, TEffectChoice(QStringLiteral("Reverse"))});
    batch->Start({{Input("long.wav"), Out("long.mp3")}});
    // The conversion's new file beside the target shows that it is under way.
    ASSERT_TRUE(WaitUntil([&] { return !OutFolder().isEmpty(); }, 60000));
    // Destroying the batch mid-conversion must stop the conversion and remove its file, and no
    // Finished signal must reach the recorder.
    batch.reset();
    EXPECT_EQ(OutFolder(), QStringList()) << "the conversion was stopped and its file removed";
    EXPECT_EQ(WorkFolder(), QStringList());
    EXPECT_EQ(FFinished, 0);
}

// How a save under way is cut short.
enum class TSaveEnd { Stop, Destroyed };

// The large-save test runs once for each TSaveEnd value.
class LargeWavSave : public EffectBatchTest, public ::testing::WithParamInterface<TSaveEnd>
{};

TEST_P(LargeWavSave, EndsAtOnceAndLeavesNoTargetNorHalfCopy)
{
    // A result of hundreds of megabytes, so the copy is still going when it is cut short.
    QTemporaryDir inputs;
    const QString input = inputs.filePath(QStringLiteral("large.wav"));
    // 400 << 20 is 400 × 1,048,576 = 419,430,400 bytes of silence.
    ASSERT_TRUE(WriteSilentWav(input, qint64(400) << 20));
    auto batch = std::make_unique<TEffectBatch>();
    Watch(*batch);
    // Sinusoidal keeps the length, so the result is about as large as the input.
    batch->SetVoice({{}, TEffectChoice(QStringLiteral("Sinusoidal"))});
    batch->Start({{input, Out("large.wav")}});
    // The copy's new file beside the target shows that the save is under way;
    // a timer looks for it between the copy's pieces.
    qint64 callMs = -1;
    // A timer firing every millisecond polls the output folder from the event loop. This makes the
    // cut land while the copy is still going.
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (OutFolder().isEmpty())
            return;
        look.stop();
        // Only the Stop or reset call itself is timed; under 500 ms means neither one blocks until
        // the copy finishes.
        QElapsedTimer call;
        call.start();
        if (GetParam() == TSaveEnd::Stop)
            batch->Stop();
        else
            batch.reset();
        callMs = call.elapsed();
    });
    look.start();
    // After a reset the batch pointer is null, so the wait ends once the call is timed; after Stop
    // it also waits for Finished.
    ASSERT_TRUE(WaitUntil([&] { return callMs >= 0 && (!batch || FFinished == 1); }, 120000));
    EXPECT_LT(callMs, 500) << "nobody waits for the copy";
    EXPECT_EQ(OutFolder(), QStringList()) << "neither the target nor the half copy";
    EXPECT_EQ(WorkFolder(), QStringList());
    if (GetParam() == TSaveEnd::Stop)
        EXPECT_EQ(FEnds.values(), QStringList{"Aborted"});
    else
        EXPECT_EQ(FFinished, 0);
}

// The instances are named Stop and Destroyed instead of getting numeric suffixes.
INSTANTIATE_TEST_SUITE_P(Ends, LargeWavSave, ::testing::Values(TSaveEnd::Stop, TSaveEnd::Destroyed),
                         [](const ::testing::TestParamInfo<TSaveEnd> &AInfo) {
                             return std::string(AInfo.param == TSaveEnd::Stop ? "Stop" : "Destroyed");
                         });

} // namespace
