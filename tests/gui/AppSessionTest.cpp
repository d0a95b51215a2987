/*
 * Drives a TAppSession through scripted sequences of steps and checks the state the session
 * reports after each one. Each case lists steps paired with the state expected afterwards. The
 * fixture turns a step into a direct call on the session, a wait for a counted RunEnded or player
 * Notify signal, or a pause of the event loop. After the last step the test checks whether a
 * result remains, then stops the session and waits until run, player and preview are all quiet, so
 * no case leaves work running.
 */
#include "gui/AppSession.h"

#include "effects/EffectRun.h"
#include "identity/AppIdentity.h"
#include "support/QtPrinters.h"
#include "support/SoundInputs.h"
#include "support/WaitFor.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using TState = TAppSession::TState;

// One thing that happens to the session, and the state it leaves.
enum class TStep {
    StartShort,   // Play on a half-second tone
    StartLong,    // Play on thirty seconds of noise
    StartMissing, // Play on a file that is not there
    Preview,      // F5 on thirty seconds of noise
    WaitRunEnd,   // the run reports its end (a complete result starts playing)
    WaitPlayEnd,  // the player reports the playback's end
    Stop,         // the button while it reads "Stop"
    CloseResult,  // Process All is asked for
    // The session is told directly that a batch has begun; no batch is actually run.
    BatchStarted,
    BatchEnded,
    Settle, // the event loop turns for a while: late reports arrive
};

// The state must hold the moment Do returns for the step, before any further event processing.
struct TStepAndState
{
    TStep Step;
    TState After;
};

struct TSessionCase
{
    const char *Name;
    std::vector<TStepAndState> Steps;
    bool HasResult; // after the last step
};

// GoogleTest uses this overload to print a parameter, so a failing case is shown by its name
// rather than as raw bytes.
void PrintTo(const TSessionCase &ACase, std::ostream *AStream)
{
    *AStream << ACase.Name;
}

class AppSessionStates : public ::testing::TestWithParam<TSessionCase>
{
protected:
    // AppDataFolder is swapped for the temporary folder before the session is built, and the old
    // value is kept, so the session sees the temporary path from its constructor on.
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        FSavedDataFolder = AppDataFolder;
        AppDataFolder = FFolder.path() + QLatin1Char('/');
        FSession = std::make_unique<TAppSession>(&FList, nullptr);
        // Both counters only grow; the waits in Do compare against the value read just before the
        // step.
        QObject::connect(FSession.get(), &TAppSession::RunEnded, [this] { ++FRunEnds; });
        QObject::connect(FSession->Player(), &TMediaPlayer::Notify, [this] { ++FNotifies; });
    }

    // The session is destroyed first, while AppDataFolder still points at the temporary folder it
    // was built with.
    void TearDown() override
    {
        FSession.reset();
        AppDataFolder = FSavedDataFolder;
    }

    // A file is generated only when ASeconds is positive and the file is absent, so missing.wav (0
    // seconds) never exists and long.wav is made once and reused within a case; a row is added on
    // every call.
    TSoundListModel::TRowId Row(const QString &AName, double ASeconds, const QString &ASource)
    {
        const QString path = FFolder.filePath(AName);
        if (ASeconds > 0 && !QFile::exists(path)) {
            EXPECT_TRUE(SoundInputs::Make(path, ASeconds, ASource));
        }
        return FList.Add(path);
    }

    // A throwing StartRun is counted instead of failing the test, because the cases judge a start
    // by the state it leaves, such as Pending when a start is refused.
    void Start(TSoundListModel::TRowId AId)
    {
        try {
            FSession->StartRun(AId, {{}, TEffectChoice(QStringLiteral("Child"))});
        } catch (const std::exception &) {
            ++FStartFailures;
        }
    }

    void Do(TStep AStep)
    {
        switch (AStep) {
        case TStep::StartShort:
            return Start(Row(QStringLiteral("short.wav"), 0.5, QStringLiteral("sine")));
        case TStep::StartLong:
            return Start(Row(QStringLiteral("long.wav"), 30, QStringLiteral("anoisesrc")));
        case TStep::StartMissing:
            return Start(Row(QStringLiteral("missing.wav"), 0, QString()));
        case TStep::Preview:
            return FSession->StartPreview(TAppSession::TPreviewOwner::MainWindow,
                                          FList.Path(Row(QStringLiteral("long.wav"), 30, QStringLiteral("anoisesrc"))),
                                          {{}, TEffectChoice(QStringLiteral("Child"))});
        // Only a RunEnded emitted after this step counts: if FRunEnds is 1 from an earlier run,
        // the wait lasts until it reaches 2, up to 60 seconds.
        case TStep::WaitRunEnd: {
            const int ends = FRunEnds;
            ASSERT_TRUE(WaitUntil([&] { return FRunEnds > ends; }, 60000));
            return;
        }
        // Same pattern for the player's Notify, with a 30-second limit since the short tone lasts
        // half a second.
        case TStep::WaitPlayEnd: {
            const int notifies = FNotifies;
            ASSERT_TRUE(WaitUntil([&] { return FNotifies > notifies; }, 30000));
            return;
        }
        case TStep::Stop:
            return FSession->Stop();
        case TStep::CloseResult:
            return FSession->CloseResult();
        case TStep::BatchStarted:
            return FSession->BatchStarted();
        case TStep::BatchEnded:
            return FSession->BatchEnded();
        // qWait keeps processing events for 300 ms, so queued late reports reach the session and
        // the following check sees their effect.
        case TStep::Settle:
            QTest::qWait(300);
            return;
        }
    }

    QTemporaryDir FFolder;
    QString FSavedDataFolder;
    TSoundListModel FList;
    std::unique_ptr<TAppSession> FSession;
    int FRunEnds = 0;
    int FNotifies = 0;
    int FStartFailures = 0;
};

TEST_P(AppSessionStates, EachStepLeavesItsState)
{
    const TSessionCase &c = GetParam();
    // Every case starts from Idle; a fresh session is built for each parameter.
    EXPECT_EQ(FSession->State(), TState::Idle);
    for (size_t i = 0; i < c.Steps.size(); ++i) {
        Do(c.Steps[i].Step);
        ASSERT_EQ(FSession->State(), c.Steps[i].After) << "after step " << i;
        // Nothing else is heard beside a run, its result or a batch.
        EXPECT_EQ(FSession->Preview()->IsPlaying(), c.Steps[i].After == TState::Previewing) << "after step " << i;
    }
    EXPECT_EQ(FSession->HasResult(), c.HasResult);
    // Nothing left running whatever the case: the run has ended or is ended here.
    FSession->Stop();
    EXPECT_TRUE(WaitUntil(
        [&] {
            return !FSession->Run()->IsRunning() && !FSession->Player()->IsPlaying()
                   && !FSession->Preview()->IsPlaying();
        },
        30000));
}

using S = TStep;
using T = TState;

// Each case's Name becomes the test name, so names must stay unique and use only letters and
// digits. For example, in the refused-start case the second StartLong arrives while the stopped
// first run is still ending, so the state is Pending until a later Stop returns it to Idle.
INSTANTIATE_TEST_SUITE_P(
    Steps, AppSessionStates,
    ::testing::Values(
        TSessionCase{"ACompleteRunPlaysItsResultThenIsReady",
                     {{S::StartShort, T::Processing}, {S::WaitRunEnd, T::Playing}, {S::WaitPlayEnd, T::Idle}},
                     true},
        TSessionCase{"AFailedRunWaitsForOneStop",
                     {{S::StartMissing, T::Processing},
                      {S::WaitRunEnd, T::Pending},
                      {S::Settle, T::Pending},
                      {S::Stop, T::Idle}},
                     false},
        TSessionCase{"StopDuringTheRunIsReadyAtOnceAndTheRunsEndChangesNothing",
                     {{S::StartLong, T::Processing}, {S::Stop, T::Idle}, {S::WaitRunEnd, T::Idle}},
                     false},
        TSessionCase{"AStartRefusedWhileTheLastRunEndsWaitsForOneStop",
                     {{S::StartLong, T::Processing},
                      {S::Stop, T::Idle},
                      {S::StartLong, T::Pending},
                      {S::WaitRunEnd, T::Pending},
                      {S::Stop, T::Idle}},
                     false},
        TSessionCase{"StopDuringThePlaybackIsReadyOnThePlayersReport",
                     {{S::StartShort, T::Processing},
                      {S::WaitRunEnd, T::Playing},
                      {S::Stop, T::Playing},
                      {S::WaitPlayEnd, T::Idle}},
                     true},
        TSessionCase{"ABatchStartedDuringAPlaybackKeepsTheButtonUntilItEnds",
                     {{S::StartShort, T::Processing},
                      {S::WaitRunEnd, T::Playing},
                      {S::CloseResult, T::Playing},
                      {S::BatchStarted, T::Batch},
                      {S::Settle, T::Batch},
                      {S::BatchEnded, T::Idle}},
                     true},
        TSessionCase{"ABatchAfterAFailedRunEndsReady",
                     {{S::StartMissing, T::Processing},
                      {S::WaitRunEnd, T::Pending},
                      {S::BatchStarted, T::Batch},
                      {S::BatchEnded, T::Idle}},
                     false},
        TSessionCase{"PlayEndsAPreview",
                     {{S::Preview, T::Previewing}, {S::StartShort, T::Processing}, {S::WaitRunEnd, T::Playing}},
                     true},
        TSessionCase{"ABatchEndsAPreview",
                     {{S::Preview, T::Previewing}, {S::BatchStarted, T::Batch}, {S::BatchEnded, T::Idle}},
                     false},
        TSessionCase{"APreviewWaitsForTheRunAndItsResult",
                     {{S::StartShort, T::Processing},
                      {S::Preview, T::Processing},
                      {S::WaitRunEnd, T::Playing},
                      {S::Preview, T::Playing},
                      {S::WaitPlayEnd, T::Idle},
                      {S::Preview, T::Previewing},
                      {S::Stop, T::Idle}},
                     true},
        TSessionCase{"APreviewWaitsForABatch",
                     {{S::BatchStarted, T::Batch}, {S::Preview, T::Batch}, {S::BatchEnded, T::Idle}},
                     false}),
    [](const ::testing::TestParamInfo<TSessionCase> &AInfo) { return std::string(AInfo.param.Name); });

} // namespace
