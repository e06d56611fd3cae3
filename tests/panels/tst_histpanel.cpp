// The histogram panel and its level widget: handle hits and drags, channel
// merging, scaling, the channel list, the camera's array order and the
// colour each channel is drawn in.
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <vector>

#include "panels/kvhistpanel.h"
#include "panels/kvhistwidget.h"
#include "support_panels.h"
#include "tests/support/mouseinput.h"

namespace {
// The levels of one emission, four lows and four highs, with the same index for a pair: 0 red, 1
// green, 2 blue, 3 grey.
struct Levels
{
    QVector<ushort> low, high;
};

// Records every levelChanged by copy (the arrays live only while emitted).
struct LevelLog : QObject
{
    // The log is the context object of the connection, so the connection ends with it. In the
    // tests it is declared after the widget and is destroyed first.
    explicit LevelLog(KvHistWidget* w)
    {
        connect(w, &KvHistWidget::levelChanged, this, [this](ushort* lo, ushort* hi) {
            all.push_back({ QVector<ushort>(lo, lo + 4), QVector<ushort>(hi, hi + 4) });
        });
    }
    std::vector<Levels> all;
};

// Gives the widget all four pairs at once. Each list needs four values, in the order red, green,
// blue, grey.
void setPairs(KvHistWidget& w, std::initializer_list<ushort> lo, std::initializer_list<ushort> hi)
{
    std::vector<ushort> l(lo), h(hi);
    w.setLevels(l.data(), h.data());
}

// A mouse move with the left button held (QTest's move only moves the cursor).
void sendMove(QWidget* w, QPoint p)
{
    // A Qt move event names no button as its cause; the held one is in the set of buttons, which
    // is what marks this as a drag.
    kvtest::sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}

// A histogram with one peak per channel at the given bins.
std::vector<float> peaks(int r, int g, int b, int grey, float height = 100.0f)
{
    // Four channels of 256 bins lie one after another, so bin i of channel c is at c * 256 + i.
    std::vector<float> d(4 * 256, 0.0f);
    const int at[4] = { r, g, b, grey };
    // Each peak is seven bins wide, three to either side of its centre. Near an end the bins are
    // clamped to 0 or 255, so they cannot spill into the next channel.
    for (int c = 0; c < 4; ++c)
        for (int i = -3; i <= 3; ++i)
            d[c * 256 + qBound(0, at[c] + i, 255)] = height;
    return d;
}
} // namespace

// Drives the level widget with mouse events at chosen pixels, and the panel around it through its
// setters, then reads back the levels, scaled bins, channel and drawn pixels. The widget tests set
// a size and channel first, because these decide which level a pixel means and which pair a drag
// edits. LevelLog or a spy, attached after the starting levels where these matter, shows what is
// sent out. Each test has its own widget or panel, so tests share no state.
class TestHistPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvtest::setUpProgram(); }

    void handleHitTolerance_data();
    void handleHitTolerance();
    void coincidentHandlesGrabLow();
    void dragAcrossSwaps();
    void movesAtTheEdges();
    void rgbDragSetsAllThree();
    void rgbChannelMergesLevels();
    void greyChannelEmitsNothing();
    void setLevelsIsNotSentBack();
    void scalesColourAndGreyApart();
    void monochromeChannelList();
    void cameraOrderLandsInWidgetOrder();
    void eachChannelInItsOwnColour_data();
    void eachChannelInItsOwnColour();
    void collapseSendsHistogramNumber();
};

void TestHistPanel::handleHitTolerance_data()
{
    // Distance in pixels from the press to the low handle. Two pixels to either side still grab
    // it, three do not.
    QTest::addColumn<int>("dx");
    QTest::addColumn<bool>("grabs");
    QTest::newRow("2 left") << -2 << true;
    QTest::newRow("on") << 0 << true;
    QTest::newRow("2 right") << 2 << true;
    QTest::newRow("3 left") << -3 << false;
    QTest::newRow("3 right") << 3 << false;
}

void TestHistPanel::handleHitTolerance()
{
    QFETCH(int, dx);
    QFETCH(bool, grabs);
    KvHistWidget w;
    // At 255 wide, one pixel is one level, so the handle for level 100 is at x = 100.
    w.resize(255, 100);
    w.setChannel(KvHistWidget::Red);
    setPairs(w, { 100, 0, 0, 0 }, { 200, 255, 255, 255 });
    LevelLog log(&w);
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(100 + dx, 50));
    sendMove(&w, QPoint(50, 50));
    // A grabbed handle goes to the cursor itself: the press offset is not kept, so all grabbing
    // rows end at 50.
    QCOMPARE(w.low(0), ushort(grabs ? 50 : 100));
    // The press alone sends nothing; the one entry comes from the move.
    QCOMPARE(int(log.all.size()), grabs ? 1 : 0);
}

void TestHistPanel::coincidentHandlesGrabLow()
{
    KvHistWidget w;
    w.resize(255, 100);
    w.setChannel(KvHistWidget::Green);
    // Both green handles are at 120, so the press hits the two at once. Dragging left to 60 must
    // leave the low at 60 and the high at 120.
    setPairs(w, { 0, 120, 0, 0 }, { 255, 120, 255, 255 });
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(120, 50));
    sendMove(&w, QPoint(60, 50));
    QCOMPARE(w.low(1), ushort(60));
    QCOMPARE(w.high(1), ushort(120));
}

void TestHistPanel::dragAcrossSwaps()
{
    KvHistWidget w;
    w.resize(255, 100);
    w.setChannel(KvHistWidget::Blue);
    setPairs(w, { 0, 0, 50, 0 }, { 255, 255, 100, 255 });
    LevelLog log(&w);
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    sendMove(&w, QPoint(150, 50));
    // The low handle was pulled from 50 past the high one at 100 to 150. The pair is put in order
    // again: 100 becomes the low and 150 the high.
    QCOMPARE(w.low(2), ushort(100));
    QCOMPARE(w.high(2), ushort(150));
    // The order must hold in every emission, not just at the end, so that a receiver does not see
    // a low above its high.
    for (const Levels& l : log.all)
        QVERIFY(l.low[2] <= l.high[2]);
    // The drag goes on with the high handle.
    sendMove(&w, QPoint(180, 50));
    QCOMPARE(w.low(2), ushort(100));
    QCOMPARE(w.high(2), ushort(180));
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(180, 50));
    // Counts the emissions up to the release; a later move must add none, even though its event
    // still reports the left button as held.
    const size_t n = log.all.size();
    sendMove(&w, QPoint(20, 50));
    QCOMPARE(log.all.size(), n);
}

void TestHistPanel::movesAtTheEdges()
{
    KvHistWidget w;
    // Wider than the 255 levels on purpose, so that pixels and levels differ: level = x * 255 /
    // 300.
    w.resize(300, 100);
    w.setChannel(KvHistWidget::Red);
    setPairs(w, { 100, 0, 0, 0 }, { 200, 255, 255, 255 });
    // 200 * 300 / 255 is 235 in whole numbers, a fraction of a pixel left of the high handle and
    // well within its reach.
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(200 * 300 / 255, 50));
    // x = 300 is one past the last pixel, 299, but still counts and gives exactly level 255.
    sendMove(&w, QPoint(300, 50));
    QCOMPARE(w.high(0), ushort(255));
    // One step further out on either side is ignored, not clamped. A clamped -1 would have taken
    // the handle to 0 and swapped the pair.
    sendMove(&w, QPoint(301, 50));
    sendMove(&w, QPoint(-1, 50));
    QCOMPARE(w.high(0), ushort(255));
    QCOMPARE(w.low(0), ushort(100));
    sendMove(&w, QPoint(0, 50));
    // The high handle crossed the low one: they swapped.
    QCOMPARE(w.low(0), ushort(0));
    QCOMPARE(w.high(0), ushort(100));
}

void TestHistPanel::rgbDragSetsAllThree()
{
    KvHistWidget w;
    w.resize(255, 100);
    w.setChannel(KvHistWidget::Rgb);
    // A new widget has its low handles at 0, so the press at the left edge grabs them.
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(0, 50));
    sendMove(&w, QPoint(40, 50));
    for (int p = 0; p < 3; ++p)
        QCOMPARE(w.low(p), ushort(40));
    // Grey is not part of the RGB channel and keeps its low level.
    QCOMPARE(w.low(3), ushort(0));
}

void TestHistPanel::rgbChannelMergesLevels()
{
    KvHistWidget w;
    w.setChannel(KvHistWidget::Red);
    // Red, green and blue get different pairs, so that merging has something to do. The log starts
    // afterwards and holds only what the channel switch sends.
    setPairs(w, { 10, 20, 0, 5 }, { 200, 250, 240, 100 });
    LevelLog log(&w);
    w.setChannel(KvHistWidget::Rgb);
    QCOMPARE(int(log.all.size()), 1);
    // The merged range covers all three: the lowest low of 10, 20 and 0, and the highest high of
    // 200, 250 and 240. Grey keeps 5 and 100.
    QCOMPARE(log.all[0].low, (QVector<ushort>{ 0, 0, 0, 5 }));
    QCOMPARE(log.all[0].high, (QVector<ushort>{ 250, 250, 250, 100 }));
    for (int p = 0; p < 3; ++p) {
        QCOMPARE(w.low(p), ushort(0));
        QCOMPARE(w.high(p), ushort(250));
    }
}

void TestHistPanel::greyChannelEmitsNothing()
{
    KvHistWidget w;
    LevelLog log(&w);
    w.setChannel(KvHistWidget::Grey);
    QCOMPARE(int(log.all.size()), 0);
    // From now on a drag edits pair 3, the grey one.
    QCOMPARE(w.editedPair(), 3);
}

void TestHistPanel::setLevelsIsNotSentBack()
{
    KvHistPanel panel(nullptr);
    QSignalSpy spy(&panel, &KvHistPanel::levelChanged);
    const ushort lo[4] = { 1, 2, 3, 4 };
    const ushort hi[4] = { 201, 202, 203, 204 };
    panel.setLevels(lo, hi);
    // Levels set from outside must not come back as a change, or the panel would answer each load
    // by sending it out again.
    QCOMPARE(spy.count(), 0);
    for (int p = 0; p < 4; ++p) {
        QCOMPARE(panel.histWidget()->low(p), lo[p]);
        QCOMPARE(panel.histWidget()->high(p), hi[p]);
    }
    // Read back twice: still the same, no drift.
    panel.setLevels(lo, hi);
    QCOMPARE(panel.histWidget()->high(2), ushort(203));
}

void TestHistPanel::scalesColourAndGreyApart()
{
    KvHistWidget w;
    std::vector<float> d(4 * 256, 0.0f);
    d[10] = 50.0f;          // red
    d[256 + 20] = 25.0f;    // green
    d[512 + 30] = 5.0f;     // blue
    d[768 + 40] = 10.0f;    // grey
    d[768 + 41] = 2.0f;
    // Red, green and blue share one scale, set by the largest bin among them, 50: green 25 becomes
    // 0.5 and blue 5 becomes 0.1. Grey has its own largest bin, 10, so its 2 becomes 0.2.
    w.setHistogram(d.data());
    QCOMPARE(w.bin(0, 10), 1.0f);
    QCOMPARE(w.bin(1, 20), 0.5f);
    QCOMPARE(w.bin(2, 30), 0.1f);
    QCOMPARE(w.bin(3, 40), 1.0f);
    QCOMPARE(w.bin(3, 41), 0.2f);
    // All zeros stays finite and flat.
    std::vector<float> zero(4 * 256, 0.0f);
    w.setHistogram(zero.data());
    QCOMPARE(w.bin(0, 10), 0.0f);
    // With an empty histogram the largest bin is 0, and dividing by it would give NaN.
    QVERIFY(std::isfinite(w.bin(3, 40)));
}

void TestHistPanel::monochromeChannelList()
{
    KvHistPanel panel(nullptr);
    QCOMPARE(panel.channelCombo()->count(), 4);
    // The list starts on its last entry, index 3, which is the RGB channel.
    QCOMPARE(panel.channelCombo()->currentIndex(), 3);
    QCOMPARE(panel.histWidget()->channel(), uint8_t(KvHistWidget::Rgb));
    QSignalSpy spy(&panel, &KvHistPanel::currentIndexChanged);
    panel.setMonochrome(1);
    QCOMPARE(panel.channelCombo()->count(), 1);
    QCOMPARE(panel.channelCombo()->itemText(0), QStringLiteral("Gray"));
    QCOMPARE(panel.histWidget()->channel(), uint8_t(KvHistWidget::Grey));
    // Going back to colour must choose RGB again, not stay on index 0 where the one-entry list
    // left it.
    panel.setMonochrome(0);
    QCOMPARE(panel.channelCombo()->count(), 4);
    QCOMPARE(panel.channelCombo()->currentIndex(), 3);
    // A lower bound, because refilling the list may pass through more than one index. What counts
    // is that the last one sent is 3.
    QVERIFY(spy.count() >= 3);
    QCOMPARE(spy.last().at(0).toInt(), 3);
    // A value other than 0 or 1 leaves the list empty.
    panel.setMonochrome(5);
    QCOMPARE(panel.channelCombo()->count(), 0);
}

void TestHistPanel::cameraOrderLandsInWidgetOrder()
{
    // The camera library hands over grey, blue, green, red, on its own
    // thread; each lands in its own channel of the widget.
    KvHistPanel panel(nullptr);
    std::vector<float> grey(256, 0), blue(256, 0), green(256, 0), red(256, 0);
    // Each colour peaks in a bin of its own, so a channel that lands in the wrong place shows up
    // in the checks below.
    red[10] = 8;
    green[20] = 8;
    blue[30] = 8;
    grey[40] = 8;
    QThread* t = QThread::create([&] { panel.postCameraHistogram(grey.data(), blue.data(), green.data(), red.data()); });
    t->start();
    // The thread must have ended before it is deleted. Waiting does not run this thread's events,
    // so anything posted to it is handled in the wait loop below.
    t->wait();
    delete t;
    // The colour peaks are equal, so each scales to 1.0; grey does so on its own scale.
    QTRY_COMPARE_WITH_TIMEOUT(panel.histWidget()->bin(0, 10), 1.0f, kvtest::kFrameWaitMs);
    QCOMPARE(panel.histWidget()->bin(1, 20), 1.0f);
    QCOMPARE(panel.histWidget()->bin(2, 30), 1.0f);
    QCOMPARE(panel.histWidget()->bin(3, 40), 1.0f);
    // Bin 30 is where blue peaks. It must be empty in red, which it would not be if the two were
    // swapped.
    QCOMPARE(panel.histWidget()->bin(0, 30), 0.0f);
}

void TestHistPanel::eachChannelInItsOwnColour_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("bin");
    QTest::addColumn<QString>("dominant");
    // Red peaks at 40, green at 110, blue at 180, grey at 230.
    QTest::newRow("red") << 0 << 40 << "r";
    QTest::newRow("green") << 1 << 110 << "g";
    QTest::newRow("blue") << 2 << 180 << "b";
    // Channel 3 draws the three colours together, so each must be found at its own peak.
    QTest::newRow("rgb red") << 3 << 40 << "r";
    QTest::newRow("rgb green") << 3 << 110 << "g";
    QTest::newRow("rgb blue") << 3 << 180 << "b";
    QTest::newRow("grey") << 4 << 230 << "grey";
    // The last two rows look where a channel that is not selected has its peak: the white
    // background must show there.
    QTest::newRow("red hides green") << 0 << 110 << "white";
    QTest::newRow("rgb hides grey") << 3 << 230 << "white";
}

void TestHistPanel::eachChannelInItsOwnColour()
{
    QFETCH(int, channel);
    QFETCH(int, bin);
    QFETCH(QString, dominant);
    KvHistWidget w;
    // About two pixels per bin, so a peak of seven bins is some 14 pixels wide and the rounding of
    // x below stays inside it.
    w.resize(511, 160);
    const std::vector<float> d = peaks(40, 110, 180, 230);
    w.setHistogram(d.data());
    w.setChannel(uint8_t(channel));
    // Full-range levels keep the handles at the two edges, away from the sampled columns, which
    // run from 80 to 460.
    setPairs(w, { 0, 0, 0, 0 }, { 255, 255, 255, 255 });
    const QImage img = w.grab().toImage();
    const int x = int(bin * 511 / 255.0);
    // Row 40 of 160 is in the upper part of the widget, which a peak scaled to full height still
    // covers.
    const QColor c = img.pixelColor(x, 40);
    // A colour must lead both others by more than 60, which rules out grey and white. Grey needs
    // nearly equal parts and a red below 250, since white has equal parts too.
    if (dominant == "r")
        QVERIFY2(c.red() > c.green() + 60 && c.red() > c.blue() + 60, qPrintable(c.name()));
    else if (dominant == "g")
        QVERIFY2(c.green() > c.red() + 60 && c.green() > c.blue() + 60, qPrintable(c.name()));
    else if (dominant == "b")
        QVERIFY2(c.blue() > c.red() + 60 && c.blue() > c.green() + 60, qPrintable(c.name()));
    else if (dominant == "grey")
        QVERIFY2(c.red() < 250 && qAbs(c.red() - c.green()) < 8 && qAbs(c.red() - c.blue()) < 8, qPrintable(c.name()));
    else
        QCOMPARE(c, QColor(Qt::white));
}

void TestHistPanel::collapseSendsHistogramNumber()
{
    KvHistPanel panel(nullptr);
    QSignalSpy spy(&panel, &KvHistPanel::histPanelHideStatusChanged);
    panel.hideGroupBox();
    QCOMPARE(spy.count(), 1);
    // The first argument tells the receiver which section was folded, here eHideHistogram.
    QCOMPARE(spy.at(0).at(0).toInt(), int(eHideHistogram));
}

QTEST_MAIN(TestHistPanel)
#include "tst_histpanel.moc"
