/*
 * Tests TStatusProgressDelegate by painting the Status cell of a one-row model into a white image
 * and comparing pixels, and checks BarText's wording separately. The fixture's tree view owns the
 * delegate and uses it only for column 1. SetStatus writes the cell's text and ProgressRole value,
 * and Render paints the cell off screen at 300×24. Most assertions count pixel columns that differ
 * between two renders.
 */
#include "gui/StatusProgressDelegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int CellWidth = 300;
constexpr int CellHeight = 24;
const QVariant NoBar;

// Counts the paint events a widget receives.
class TPaintCounter : public QObject
{
public:
    // Counted in eventFilter, which passes on the base result so painting still happens.
    int Paints = 0;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(AObject, AEvent);
    }
};

class StatusProgressDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FModel.setItem(0, 0, new QStandardItem(QStringLiteral("/music/a b.mp3")));
        FModel.setItem(0, 1, new QStandardItem());
        FView.setModel(&FModel);
        FView.setItemDelegateForColumn(1, FDelegate);
        FView.resize(640, 120);
        FView.setColumnWidth(0, 200);
        FView.setColumnWidth(1, CellWidth);
    }

    QModelIndex StatusCell() const { return FModel.index(0, 1); }

    void SetStatus(const QString &AText, const QVariant &AProgress)
    {
        FModel.setData(StatusCell(), AText);
        // An invalid QVariant (NoBar) in ProgressRole means no bar.
        FModel.setData(StatusCell(), AProgress, TStatusProgressDelegate::ProgressRole);
    }

    // The Status cell as the delegate paints it, on white.
    QImage Render(const QString &AText, const QVariant &AProgress)
    {
        SetStatus(AText, AProgress);
        QStyleOptionViewItem option;
        option.initFrom(&FView);
        option.widget = &FView;
        // The rect starts at the origin with the cell's size, so the painted cell fills the image
        // exactly.
        option.rect = QRect(0, 0, CellWidth, CellHeight);
        option.state = QStyle::State_Enabled;
        QImage image(CellWidth, CellHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        FDelegate->paint(&painter, option, StatusCell());
        return image;
    }

    QStandardItemModel FModel{1, 2};
    QTreeView FView;
    // Parented to FView, which deletes it.
    TStatusProgressDelegate *FDelegate = new TStatusProgressDelegate(&FView);
};

// How many pixel columns of AImage differ from AReference.
int DifferingColumns(const QImage &AImage, const QImage &AReference)
{
    // A column counts once, at its first differing pixel, so the result lies between 0 and the
    // width; a bar filled to 0.5 against an empty one should give about 150 of 300.
    int columns = 0;
    for (int x = 0; x < AImage.width(); ++x)
        for (int y = 0; y < AImage.height(); ++y)
            if (AImage.pixel(x, y) != AReference.pixel(x, y)) {
                ++columns;
                break;
            }
    return columns;
}

} // namespace

TEST_F(StatusProgressDelegateTest, DrawsABarOnlyWhileTheItemHoldsAProgress)
{
    const QImage plain = Render(QStringLiteral("Processing..."), NoBar);
    const QImage bar = Render(QStringLiteral("Processing..."), 0.0);
    // An empty bar still changes more than 270 of the 300 columns, because its frame spans the
    // cell.
    EXPECT_GT(DifferingColumns(bar, plain), CellWidth * 9 / 10) << "no bar drawn across the cell";
    // Rendering without a bar must be repeatable pixel for pixel.
    EXPECT_EQ(Render(QStringLiteral("Complete"), NoBar), Render(QStringLiteral("Complete"), NoBar));
    EXPECT_NE(Render(QStringLiteral("Processing..."), 0.5), Render(QString(), 0.5)) << "text not on the bar";
}

TEST(StatusBarText, ShowsThePercentageOnlyWhenKnown)
{
    const struct
    {
        double Progress;
        const char *Text;
    } cases[] = {
        {0.0, "Processing... 0%"},     {0.426, "Processing... 42%"}, {0.999, "Processing... 99%"},
        {1.0, "Processing... 100%"},   {7.0, "Processing... 100%"},  {TStatusProgressDelegate::Indeterminate,
                                                                        "Processing..."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TStatusProgressDelegate::BarText(QStringLiteral("Processing..."), c.Progress),
                  QString::fromLatin1(c.Text))
            << c.Progress;
    EXPECT_EQ(TStatusProgressDelegate::BarText(QString(), 0.5), QStringLiteral("50%"));
}

TEST_F(StatusProgressDelegateTest, ThePercentageIsDrawnOnTheBar)
{
    // Filled to 10% and 20%: the bars differ only on their left, the centred
    // text in the middle.
    const QRect middle(CellWidth / 3, 0, CellWidth / 3, CellHeight);
    EXPECT_GT(DifferingColumns(Render(QString(), 0.1).copy(middle), Render(QString(), 0.2).copy(middle)), 0)
        << "no percentage in the middle of the bar";
}

TEST_F(StatusProgressDelegateTest, FillsTheBarAsFarAsTheRunHasCome)
{
    const QImage empty = Render(QString(), 0.0);
    const int half = DifferingColumns(Render(QString(), 0.5), empty);
    const int full = DifferingColumns(Render(QString(), 1.0), empty);
    // Half a bar must change 150 columns, give or take 30.
    EXPECT_NEAR(half, CellWidth / 2, CellWidth / 10);
    EXPECT_GT(full, CellWidth * 9 / 10);
    // 7.0 must paint exactly like 1.0.
    EXPECT_EQ(DifferingColumns(Render(QString(), 7.0), Render(QString(), 1.0)), 0) << "more than full";
}

TEST_F(StatusProgressDelegateTest, BusyBarMovesUntilNoneIsLeft)
{
    const QImage first = Render(QString(), TStatusProgressDelegate::Indeterminate);
    // Painting an Indeterminate cell starts the animation, so a render 200 ms later must differ.
    EXPECT_TRUE(FDelegate->IsAnimating());
    QTest::qWait(200);
    EXPECT_NE(Render(QString(), TStatusProgressDelegate::Indeterminate), first) << "the busy bar stands still";

    // On screen, the delegate itself has the view repainted.
    TPaintCounter counter;
    FView.viewport()->installEventFilter(&counter);
    FView.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FView));
    const int paintsBefore = counter.Paints;
    // With nothing else changing, at least three further paints show the delegate's animation is
    // driving repaints.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.Paints >= paintsBefore + 3; }));

    // Once no cell is busy, the animation must stop.
    SetStatus(QStringLiteral("Processing..."), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !FDelegate->IsAnimating(); }));
}

// Right of the fill the text is solid in the list's text colour, with every
// style: one that draws it a second time, as a shadow a pixel off once the bar
// is half full, leaves only half-tones there, the text over itself.
TEST_F(StatusProgressDelegateTest, TheTextIsDrawnOnceWhateverTheStyle)
{
    for (const QString &name : QStyleFactory::keys()) {
        // Each style is owned by unique_ptr, and the view is reset to nullptr before the style is
        // deleted.
        const std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        FView.setStyle(style.get());
        for (const double progress : {0.2, 0.62}) {
            SCOPED_TRACE(name.toStdString() + " " + std::to_string(progress));
            const QImage image = Render(QStringLiteral("Processing..."), progress);
            int darkest = 255;
            // Scans from 4 px right of the fill to 4 px before the end, 4 px in from top and
            // bottom. At 0.62 the scan starts at int(186)+4 = 190, and the darkest grey there must
            // be below 60.
            for (int x = int(CellWidth * progress) + 4; x < CellWidth - 4; ++x)
                for (int y = 4; y < CellHeight - 4; ++y)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
            EXPECT_LT(darkest, 60);
        }
        FView.setStyle(nullptr);
    }
}
