/*
 * Checks TSoundListModel, which lists sound files by id and shows each row's run state in a Status
 * column. Two plain tests cover how ids and rows relate as files are added and removed, and when a
 * row can be removed. A parameterised suite then applies a list of Started/Progress/Finished calls
 * to a single fresh row. It compares the Status text, the ProgressRole value that
 * TStatusProgressDelegate reads, and the tooltip on both columns. Every case builds its own model,
 * so no state passes between cases.
 */
#include "gui/SoundListModel.h"

#include "gui/StatusProgressDelegate.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using TRowId = TSoundListModel::TRowId;

// Ids stay with their files while row numbers shift: once a is removed, b and c move up to rows 0
// and 1 and the new d is appended at row 2.
TEST(SoundListModel, RowsKeepTheirIdsWhileOthersComeAndGo)
{
    TSoundListModel list;
    const TRowId a = list.Add(QStringLiteral("/music/a.wav"));
    const TRowId b = list.Add(QStringLiteral("/music/b.wav"));
    const TRowId c = list.Add(QStringLiteral("/music/c.wav"));
    // The "/music/../music/b.wav" spelling must return b's existing id rather than add a second
    // row for the same file.
    EXPECT_EQ(list.Add(QStringLiteral("/music/../music/b.wav")), b) << "a file is listed once";
    ASSERT_TRUE(list.Remove(a));
    const TRowId d = list.Add(QStringLiteral("/music/d.wav"));
    // RowOf gives -1 for an id that is no longer listed.
    EXPECT_EQ(list.RowOf(a), -1);
    EXPECT_EQ(list.RowOf(b), 0);
    EXPECT_EQ(list.RowOf(c), 1);
    EXPECT_EQ(list.RowOf(d), 2);
    // d must differ from a even though a's row was freed, so a stale id can never point at a newer
    // file.
    EXPECT_NE(d, a) << "an id is never given twice";
    EXPECT_EQ(list.Path(c), QStringLiteral("/music/c.wav"));

    // The end of a run whose row has gone touches no other row.
    list.Finished(a, TRunOutcome::Error, QStringLiteral("why"));
    // Every remaining Status cell must still hold an empty QString, so a stale id is never mapped
    // onto whichever row now sits at its old position.
    for (int row = 0; row < list.rowCount(); ++row)
        EXPECT_EQ(list.index(row, TSoundListModel::StatusColumn).data(), QString()) << row;
}

// Remove returns false between Started and the matching Finished; Aborted counts as an end, after
// which removal succeeds and the table empties.
TEST(SoundListModel, ARowStaysWhileItsRunIsUnderWay)
{
    TSoundListModel list;
    const TRowId a = list.Add(QStringLiteral("/music/a.wav"));
    list.Started(a);
    EXPECT_FALSE(list.Remove(a));
    EXPECT_TRUE(list.IsRunning(a));
    list.Finished(a, TRunOutcome::Aborted, QString());
    EXPECT_TRUE(list.Remove(a));
    EXPECT_EQ(list.rowCount(), 0);
}

// What a row shows after a run's steps: Status text, bar, and tooltip.
struct TShownCase
{
    // Name becomes the gtest case name through the generator at the end of
    // INSTANTIATE_TEST_SUITE_P.
    const char *Name;
    std::function<void(TSoundListModel &, TRowId)> Steps;
    QString Status;
    // An invalid QVariant means the delegate draws no bar.
    QVariant Bar;
    QString ToolTip;
};

class SoundListModelShows : public ::testing::TestWithParam<TShownCase>
{};

TEST_P(SoundListModelShows, TheRunsStep)
{
    const TShownCase &c = GetParam();
    TSoundListModel list;
    const TRowId id = list.Add(QStringLiteral("/music/a.wav"));
    c.Steps(list, id);
    const QModelIndex status = list.index(0, TSoundListModel::StatusColumn);
    EXPECT_EQ(status.data(), c.Status);
    EXPECT_EQ(status.data(TStatusProgressDelegate::ProgressRole), c.Bar);
    // The tooltip is checked on both columns, so a run's message shows whichever cell the pointer
    // rests on.
    for (int column : {TSoundListModel::FileColumn, TSoundListModel::StatusColumn})
        EXPECT_EQ(list.index(0, column).data(Qt::ToolTipRole).toString(), c.ToolTip) << column;
    // The File column keeps showing the path whatever the run state.
    EXPECT_EQ(list.index(0, TSoundListModel::FileColumn).data(), QStringLiteral("/music/a.wav"));
}

// The reason used by the failing cases; it is expected back verbatim as the tooltip.
const QString Why = QStringLiteral("/music/a.wav: Invalid data");

INSTANTIATE_TEST_SUITE_P(
    Steps, SoundListModelShows,
    ::testing::Values(
        TShownCase{"Listed", [](TSoundListModel &, TRowId) {}, QString(), QVariant(), QString()},
        TShownCase{"Started", [](TSoundListModel &L, TRowId I) { L.Started(I); }, QStringLiteral("Processing..."),
                   QVariant(TStatusProgressDelegate::Indeterminate), QString()},
        TShownCase{"HalfWay",
                   [](TSoundListModel &L, TRowId I) {
                       L.Started(I);
                       // A fraction inside 0..1, such as 0.5, reaches the bar unchanged.
                       L.Progress(I, 0.5);
                   },
                   QStringLiteral("Processing..."), QVariant(0.5), QString()},
        TShownCase{"LengthUnknown",
                   [](TSoundListModel &L, TRowId I) {
                       L.Started(I);
                       // A negative fraction, such as -0.25, means the length is unknown: the busy
                       // bar (Indeterminate) is shown instead of a fill.
                       L.Progress(I, -0.25);
                   },
                   QStringLiteral("Processing..."), QVariant(TStatusProgressDelegate::Indeterminate), QString()},
        TShownCase{"Failed",
                   [](TSoundListModel &L, TRowId I) {
                       L.Started(I);
                       L.Finished(I, TRunOutcome::Error, Why);
                   },
                   QStringLiteral("Error"), QVariant(), Why},
        TShownCase{"ProgressAfterTheEnd",
                   [](TSoundListModel &L, TRowId I) {
                       L.Started(I);
                       L.Finished(I, TRunOutcome::Complete, QString());
                       // Progress that arrives after Finished is ignored: the row stays "Complete"
                       // with no bar.
                       L.Progress(I, 0.5);
                   },
                   QStringLiteral("Complete"), QVariant(), QString()},
        TShownCase{"StartedAgainAfterAFailure",
                   [](TSoundListModel &L, TRowId I) {
                       L.Started(I);
                       L.Finished(I, TRunOutcome::Error, Why);
                       // Starting again clears the earlier error tooltip and brings back the busy
                       // bar.
                       L.Started(I);
                   },
                   QStringLiteral("Processing..."), QVariant(TStatusProgressDelegate::Indeterminate), QString()},
        TShownCase{"Stopped",
                   [](TSoundListModel &L, TRowId I) {
                       L.Started(I);
                       // An abort's message becomes the tooltip, just as an error's does.
                       L.Finished(I, TRunOutcome::Aborted, QStringLiteral("stopped"));
                   },
                   QStringLiteral("Aborted"), QVariant(), QStringLiteral("stopped")}),
    [](const ::testing::TestParamInfo<TShownCase> &AInfo) { return std::string(AInfo.param.Name); });

} // namespace
