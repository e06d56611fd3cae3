// Zoom steps, fitting, scroll-bar layout and widget/image mapping, headless.
#include <QtTest>

#include "base/appglobals.h"
#include "measure/kvviewgeometry.h"

// Checks the static geometry functions of KvViewGeometry, so no widget or image is ever created.
// Each slot with a _data partner runs once per row: the partner declares typed columns and fills
// them, and the slot reads them back with QFETCH by the same name and type. A renamed or retyped
// column must therefore be changed in both places.
class TestViewGeometry : public QObject
{
    Q_OBJECT

private slots:
    void zoomTableHasThirteenSteps();
    void scaleIndexOfEveryStep();
    void scaleIndexOffTable_data();
    void scaleIndexOffTable();
    void fitIndex_data();
    void fitIndex();
    void scrollAxis_data();
    void scrollAxis();
    void mapToImage_data();
    void mapToImage();
    void roundTripImageWidgetImage_data();
    void roundTripImageWidgetImage();
    void wheelSteps_data();
    void wheelSteps();
};

void TestViewGeometry::zoomTableHasThirteenSteps()
{
    // The order matters as much as the values, because other tests and the pages address steps by
    // position: 33 is index 4, 100 is index 8, 400 is index 12.
    const int expected[13] = { 10, 15, 20, 25, 33, 50, 67, 75, 100, 150, 200, 300, 400 };
    for (int i = 0; i < 13; ++i)
        QCOMPARE(kv::kZoomTable[i], expected[i]);
    QCOMPARE(kv::kZoomTable[kv::kZoomIndex100], 100);
}

void TestViewGeometry::scaleIndexOfEveryStep()
{
    // Every step maps back to its own index, including those whose
    // percent / 100 is not exact in binary (0.15, 0.33, 0.67).
    for (int i = 0; i < 13; ++i)
        QCOMPARE(KvViewGeometry::scaleIndex(kv::kZoomTable[i] / 100.0), i);
}

// Scales that match no step are expected to fall back to the index of 100 %, not to the nearest
// step: 0.3 lies between 25 % and 33 % yet gives 8.
void TestViewGeometry::scaleIndexOffTable_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("30%") << 0.3;
    QTest::newRow("5%") << 0.05;
    QTest::newRow("800%") << 8.0;
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -1.0;
    // NaN compares unequal to everything, and neither NaN nor 1e300 times 100 fits an int, so a
    // lookup that simply cast to int would be undefined for these rows.
    QTest::newRow("nan") << qQNaN();
    QTest::newRow("huge") << 1e300;
}

void TestViewGeometry::scaleIndexOffTable()
{
    QFETCH(double, scale);
    QCOMPARE(KvViewGeometry::scaleIndex(scale), kv::kZoomIndex100);
}

void TestViewGeometry::fitIndex_data()
{
    // The expected index comes from fit = min(canvas width / content width, canvas height /
    // content height) * 100. The result is the largest step strictly below fit, limited to 100 %,
    // and the lowest step when none lies below.
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<int>("index");
    // fit = 50 exactly: the comparison is strict, so 33 %.
    QTest::newRow("half fits -> 33%") << QSize(1000, 800) << QSize(500, 400) << 4;
    // fit = 250: never above 100 %.
    QTest::newRow("small content -> 100%") << QSize(200, 160) << QSize(500, 400) << 8;
    // fit = 5: below every step.
    QTest::newRow("wide content -> 10%") << QSize(20000, 100) << QSize(1000, 1000) << 0;
    // fit = min(1000/1600, 700/1200) * 100 = 58.3: 50 %.
    QTest::newRow("height limits -> 50%") << QSize(1600, 1200) << QSize(1000, 700) << 5;
    // fit = 70: 67 %.
    QTest::newRow("70 -> 67%") << QSize(1000, 1000) << QSize(700, 900) << 6;
    // fit = 100 exactly: strictly below is 75 %.
    QTest::newRow("exact fit -> 75%") << QSize(640, 480) << QSize(640, 480) << 7;
    // One zero side is enough to make a size empty. The result is then -1, which is no table
    // position, so a caller has to test for it before indexing the table.
    QTest::newRow("empty content") << QSize(0, 480) << QSize(640, 480) << -1;
    QTest::newRow("invalid content") << QSize(-1, -1) << QSize(640, 480) << -1;
}

void TestViewGeometry::fitIndex()
{
    QFETCH(QSize, content);
    QFETCH(QSize, canvas);
    QFETCH(int, index);
    QCOMPARE(KvViewGeometry::fitIndex(content, canvas), index);
}

// The bar counts in tens of image pixels, around a centre of 0. Half the range is (image - canvas
// / scale) / 20, cut to a whole number: 2000 in 1000 at 200 % gives (2000 - 500) / 20 = 75.
void TestViewGeometry::scrollAxis_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("canvas");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::newRow("2000 in 1000 at 100%") << 2000 << 1000 << 1.0 << 0 << true << -50 << 50 << 0;
    QTest::newRow("fits") << 1000 << 1000 << 1.0 << 0 << false << 0 << 0 << 0;
    // Whether the bar is shown depends on the image being wider than the canvas, not on the range:
    // 19 / 20 is cut to 0, yet the bar is still expected.
    QTest::newRow("19 px wider: range 0, shown") << 1019 << 1000 << 1.0 << 0 << true << 0 << 0 << 0;
    QTest::newRow("2000 in 1000 at 200%") << 2000 << 1000 << 2.0 << 0 << true << -75 << 75 << 0;
    QTest::newRow("4000 in 500 at 50%") << 4000 << 500 << 0.5 << 0 << true << -150 << 150 << 0;
    QTest::newRow("scroll -70 is bar -7") << 2000 << 1000 << 1.0 << -70 << true << -50 << 50 << -7;
    // 125 / 10 = 12.5 goes to 13 and the next row's -12.5 to -13, so halves round away from zero
    // and both directions behave alike.
    QTest::newRow("scroll 125 rounds to 13") << 2000 << 1000 << 1.0 << 125 << true << -50 << 50 << 13;
    QTest::newRow("scroll -125 rounds to -13") << 2000 << 1000 << 1.0 << -125 << true << -50 << 50 << -13;
    // A zero scale would divide by zero in the range formula, so the expected result is a hidden
    // bar.
    QTest::newRow("zero scale") << 2000 << 1000 << 0.0 << 0 << false << 0 << 0 << 0;
}

void TestViewGeometry::scrollAxis()
{
    QFETCH(int, image);
    QFETCH(int, canvas);
    QFETCH(double, scale);
    QFETCH(int, scroll);
    QFETCH(bool, shown);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    const KvViewGeometry::Axis a = KvViewGeometry::scrollAxis(image, canvas, scale, scroll);
    QCOMPARE(a.shown, shown);
    // For a hidden bar the limits and value are not compared, so the zeros in those rows are mere
    // fillers.
    if (shown) {
        QCOMPARE(a.minimum, minimum);
        QCOMPARE(a.maximum, maximum);
        QCOMPARE(a.value, value);
    }
}

// Expected values follow (widget point - widget centre) / scale + scroll + image centre, rounded
// to whole pixels and then clamped to the image. Scroll counts in image pixels and is not scaled:
// at scale 2, x 60 gives 10 / 2 + 7 + 320 = 332.
void TestViewGeometry::mapToImage_data()
{
    QTest::addColumn<QPointF>("widget");
    QTest::addColumn<QSize>("widgetSize");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QPointF>("expected");
    // Image 641 x 481: centre pixel (320, 240). Widget 101 x 101: centre (50, 50).
    const QSize img(641, 481);
    const QSize w(101, 101);
    QTest::newRow("centre") << QPointF(50, 50) << w << 1.0 << QPoint(0, 0) << img << QPointF(320, 240);
    QTest::newRow("centre scrolled") << QPointF(50, 50) << w << 1.0 << QPoint(30, -20) << img << QPointF(350, 220);
    QTest::newRow("scale 2, x 60") << QPointF(60, 50) << w << 2.0 << QPoint(7, 0) << img << QPointF(332, 240);
    QTest::newRow("scale 0.5") << QPointF(60, 40) << w << 0.5 << QPoint(0, 0) << img << QPointF(340, 220);
    // 1 / 0.33 = 3.03 is rounded to 3, giving 320 + 3 = 323.
    QTest::newRow("scale 0.33 rounds") << QPointF(51, 50) << w << 0.33 << QPoint(0, 0) << img << QPointF(323, 240);
    QTest::newRow("left of image -> 0") << QPointF(0, 50) << w << 0.1 << QPoint(0, 0) << img << QPointF(0, 240);
    // The raw result is 50 / 0.1 + 320 = 820. The upper clamp is the width itself, 641, and not
    // the last pixel column, 640.
    QTest::newRow("right of image -> width") << QPointF(100, 50) << w << 0.1 << QPoint(0, 0) << img
                                             << QPointF(641, 240);
    // The centre of a 10 x 10 image is 9 / 2 = 4 in whole numbers, so x stays at 4, while y is -9
    // / 0.01 + 4 = -896 and is clamped to 0.
    QTest::newRow("above and below") << QPointF(50, 0) << QSize(101, 20) << 0.01 << QPoint(0, 0) << QSize(10, 10)
                                     << QPointF(4, 0);
    // Widget 100 wide: centre 49 (integer division of 99).
    QTest::newRow("even widget") << QPointF(49, 49) << QSize(100, 100) << 1.0 << QPoint(0, 0) << img
                                 << QPointF(320, 240);
}

void TestViewGeometry::mapToImage()
{
    QFETCH(QPointF, widget);
    QFETCH(QSize, widgetSize);
    QFETCH(double, scale);
    QFETCH(QPoint, scroll);
    QFETCH(QSize, image);
    QFETCH(QPointF, expected);
    const QPoint offset = KvViewGeometry::imageCentre(image);
    QCOMPARE(KvViewGeometry::mapToImage(widget, widgetSize, scale, scroll, offset, QSizeF(image)), expected);
}

void TestViewGeometry::roundTripImageWidgetImage_data()
{
    QTest::addColumn<int>("zoomIndex");
    QTest::addColumn<QPoint>("scroll");
    const QPoint scrolls[] = { QPoint(0, 0), QPoint(-70, 40), QPoint(150, -230) };
    // Thirteen zooms times three scroll positions make 39 rows; addRow formats like printf, hence
    // the doubled percent sign.
    for (int i = 0; i < 13; ++i)
        for (const QPoint& s : scrolls)
            QTest::addRow("%d%% scroll %d,%d", kv::kZoomTable[i], s.x(), s.y()) << i << s;
}

void TestViewGeometry::roundTripImageWidgetImage()
{
    QFETCH(int, zoomIndex);
    QFETCH(QPoint, scroll);
    const double scale = kv::kZoomTable[zoomIndex] / 100.0;
    const QSize image(1280, 960);
    const QSize widget(801, 600);
    const QPoint offset = KvViewGeometry::imageCentre(image);
    const QSizeF bounds(image);
    // Image pixels that are on screen come back exactly through the widget;
    // at zooms below 100 % the widget pixel nearest the point is taken.
    const QPoint pixels[] = { QPoint(640, 480), QPoint(600, 500), QPoint(700, 430), QPoint(639, 479) };
    for (const QPoint& ip : pixels) {
        const QPointF wp = KvViewGeometry::mapToWidget(QPointF(ip), widget, scale, scroll, offset);
        // High zoom and scroll push some points off the widget. At 400 % with scroll 150, pixel
        // 600 lands at (600 - 639 - 150) * 4 + 400 = -356 and is skipped.
        if (wp.x() < 0 || wp.y() < 0 || wp.x() >= widget.width() || wp.y() >= widget.height())
            continue;
        const QPointF back = KvViewGeometry::mapToImage(QPointF(wp.toPoint()), widget, scale, scroll, offset, bounds);
        // Rounding to a widget pixel moves the point by up to 0.5, which is 0.5 / scale in the
        // image: 5 pixels at 10 %, 2 at 33 %. From 100 % upwards that is at most half a pixel, and
        // rounding in mapToImage removes it.
        const double tolerance = scale >= 1.0 ? 0.0 : std::ceil(0.5 / scale);
        QVERIFY2(qAbs(back.x() - ip.x()) <= tolerance && qAbs(back.y() - ip.y()) <= tolerance,
                 qPrintable(QStringLiteral("(%1,%2) came back as (%3,%4)")
                                .arg(ip.x()).arg(ip.y()).arg(back.x()).arg(back.y())));
    }
    // Widget -> image -> widget: within half an image pixel on screen.
    for (int x = 0; x < widget.width(); x += 97) {
        const QPointF w(x, 300);
        const QPointF ip = KvViewGeometry::mapToImage(w, widget, scale, scroll, offset, bounds);
        if (ip.x() <= 0 || ip.x() >= bounds.width())
            continue; // clamped at the image edge
        const QPointF back = KvViewGeometry::mapToWidget(ip, widget, scale, scroll, offset);
        // The image point is a whole pixel, so it is off by up to half a pixel, or scale / 2 on
        // screen: 2 widget pixels at 400 %. The 1e-9 absorbs floating-point error.
        QVERIFY(qAbs(back.x() - w.x()) <= scale / 2 + 1e-9);
    }
}

// One notch of a usual wheel is 120 in Qt. A delta of 0 belongs to horizontal movement and must
// not count as a step down; at both ends of the table the index stays put.
void TestViewGeometry::wheelSteps_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");
    QTest::newRow("up") << 8 << 120 << 9;
    QTest::newRow("down") << 8 << -120 << 7;
    QTest::newRow("sideways tilt keeps the zoom") << 8 << 0 << 8;
    QTest::newRow("400% stays") << 12 << 120 << 12;
    QTest::newRow("10% stays") << 0 << -120 << 0;
}

void TestViewGeometry::wheelSteps()
{
    QFETCH(int, current);
    QFETCH(int, delta);
    QFETCH(int, expected);
    QCOMPARE(KvViewGeometry::wheelZoomIndex(current, 13, delta), expected);
}

QTEST_GUILESS_MAIN(TestViewGeometry)
#include "tst_viewgeometry.moc"
