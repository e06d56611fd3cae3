// The presentation canvas: widget-to-image mapping at zooms and scroll
// offsets, partial repaints, the camera rectangles under the mouse, the
// image bounds of the current page and the routing of manager messages.
#include <QtTest>

#include <QMouseEvent>
#include <QStackedWidget>

#include "base/appglobals.h"
#include "measure/kvauxrect.h"
#include "measure/kvimageview.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvviewgeometry.h"
#include "measure/kvwidgetstate.h"
#include "tests/support/mouseinput.h"

Q_DECLARE_METATYPE(QRect)

namespace {
// The factors 13 and 29 are odd, so red repeats only after 256 columns and green after 256 rows,
// and a shift by one pixel changes the colours. Pixel (20, 10) gets red 260 & 255 = 4, green 290 &
// 255 = 34 and blue 255, as 5 + 2 is odd.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor((x * 13) & 255, (y * 29) & 255, ((x / 4 + y / 4) % 2) * 255));
    return img;
}

using kvtest::sendMouse;
} // namespace

// The constructor flag matters in these tests: canvases made with true publish zoom and image size
// to KvWidgetState and carry the camera rectangles, while those made with false have no
// rectangles.
class TestCanvasMapping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mapsWidgetPointsToImagePixels_data();
    void mapsWidgetPointsToImagePixels();
    void mappingRoundTrip_data();
    void mappingRoundTrip();
    void tinyScaleChangeIsIgnored();
    void partialRepaintMatchesFullRepaint();
    void dragsTheWhiteBalanceRectangle();
    void hiddenRectangleLeavesThePress();
    void imageCanvasHasNoRectangles();
    void onlyTheCurrentPageSetsBounds();
    void managerMessagesAreRouted();
    void watermarkSitsInsideTheBottomRight_data();
    void watermarkSitsInsideTheBottomRight();
};

void TestCanvasMapping::initTestCase()
{
    qRegisterMetaType<eAuxRectType>("eAuxRectType");
}

void TestCanvasMapping::mapsWidgetPointsToImagePixels_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("widget");
    QTest::addColumn<QPointF>("image");
    // Canvas 101 x 101 (centre 50, 50); image 641 x 481 (centre 320, 240).
    QTest::newRow("centre") << 1.0 << QPoint(0, 0) << QPoint(50, 50) << QPointF(320, 240);
    // An image point is imageOffset + scroll + (widget - centre) / scale, here 320 - 70 = 250 and
    // 240 + 30 = 270.
    QTest::newRow("centre scrolled") << 1.0 << QPoint(-70, 30) << QPoint(50, 50) << QPointF(250, 270);
    QTest::newRow("scale 2, x 60") << 2.0 << QPoint(0, 0) << QPoint(60, 50) << QPointF(325, 240);
    // For x, 320 + 10 + (60 - 50) / 2 = 335; for y, 240 - 10 + (40 - 50) / 2 = 225.
    QTest::newRow("scale 2 scrolled") << 2.0 << QPoint(10, -10) << QPoint(60, 40) << QPointF(335, 225);
    // 320 + (0 - 50) / 0.1 = -180 lies left of the image and is limited to 0.
    QTest::newRow("scale 0.1 left of image") << 0.1 << QPoint(0, 0) << QPoint(0, 50) << QPointF(0, 240);
    // 320 + 50 / 0.1 = 820 is limited to 641, the image width, which is one past the last pixel
    // index 640.
    QTest::newRow("scale 0.1 right of image") << 0.1 << QPoint(0, 0) << QPoint(100, 50) << QPointF(641, 240);
}

void TestCanvasMapping::mapsWidgetPointsToImagePixels()
{
    QFETCH(double, scale);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, widget);
    QFETCH(QPointF, image);
    KvPresentWidget canvas(false);
    canvas.resize(101, 101);
    canvas.setImage(pattern(641, 481));
    canvas.setScale(scale);
    canvas.setHorizontalOffset(scroll.x());
    canvas.setVerticalOffset(scroll.y());
    QCOMPARE(canvas.imageOffset(), QPoint(320, 240));
    QCOMPARE(canvas.viewOrigin(), QPointF(320 + scroll.x(), 240 + scroll.y()));
    QCOMPARE(canvas.mapToImage(QPointF(widget)), image);
}

void TestCanvasMapping::mappingRoundTrip_data()
{
    QTest::addColumn<int>("zoomIndex");
    QTest::addColumn<QPoint>("scroll");
    for (int i : { 0, 4, 8, 9, 12 })
        for (const QPoint& s : { QPoint(0, 0), QPoint(-120, 50), QPoint(200, -90) })
            QTest::addRow("%d%% (%d,%d)", kv::kZoomTable[i], s.x(), s.y()) << i << s;
}

// Maps an image pixel to the widget, rounds to a whole widget pixel as a mouse position would be,
// and maps it back. Points that fall outside the canvas are skipped.
void TestCanvasMapping::mappingRoundTrip()
{
    QFETCH(int, zoomIndex);
    QFETCH(QPoint, scroll);
    const double scale = kv::kZoomTable[zoomIndex] / 100.0;
    KvPresentWidget canvas(false);
    canvas.resize(300, 200);
    canvas.setImage(pattern(800, 600));
    canvas.setScale(scale);
    canvas.setHorizontalOffset(scroll.x());
    canvas.setVerticalOffset(scroll.y());
    int checked = 0;
    for (int y = 0; y < 600; y += 37) {
        for (int x = 0; x < 800; x += 41) {
            const QPointF w = KvViewGeometry::mapToWidget(QPointF(x, y), canvas.size(), scale, scroll,
                                                          canvas.imageOffset());
            const QPoint wp = w.toPoint();
            if (!canvas.rect().contains(wp))
                continue;
            const QPointF back = canvas.mapToImage(QPointF(wp));
            // Rounding to a widget pixel moves the point by up to 0.5, which is 0.5 / scale image
            // pixels: at scale 0.5 one pixel, at 0.1 five. From scale 1 upwards the return must be
            // exact.
            const double tolerance = scale >= 1.0 ? 0.0 : std::ceil(0.5 / scale);
            QVERIFY(qAbs(back.x() - x) <= tolerance);
            QVERIFY(qAbs(back.y() - y) <= tolerance);
            ++checked;
        }
    }
    // Without this the test would pass even if every sampled point were skipped.
    QVERIFY(checked > 0);
}

void TestCanvasMapping::tinyScaleChangeIsIgnored()
{
    KvPresentWidget canvas(true);
    canvas.setScale(2.0);
    QCOMPARE(KvWidgetState::liveZoom(), 2.0);
    // A change of 0.0000005 is treated as none. Zero is refused too, as the mapping divides by the
    // scale. The last step shows that a real change still reaches liveZoom().
    canvas.setScale(2.0000005);
    QCOMPARE(canvas.scale(), 2.0);
    canvas.setScale(0.0);
    QCOMPARE(canvas.scale(), 2.0);
    canvas.setScale(1.0);
    QCOMPARE(KvWidgetState::liveZoom(), 1.0);
}

void TestCanvasMapping::partialRepaintMatchesFullRepaint()
{
    KvPresentWidget canvas(false);
    canvas.resize(200, 150);
    canvas.setImage(pattern(160, 120));
    canvas.setScale(2.0);
    canvas.setHorizontalOffset(-13);
    canvas.setVerticalOffset(7);
    QImage full(canvas.size(), QImage::Format_RGB32);
    full.fill(Qt::black);
    canvas.render(&full);
    // At scale 2 an image pixel covers two screen pixels, so the 31 pixel wide part and the one
    // pixel strip must cut through image pixels. A repaint that rounded from the part's own corner
    // would shift there.
    const QRect parts[] = { QRect(120, 90, 50, 40), QRect(0, 0, 31, 17), QRect(60, 10, 1, 100) };
    for (const QRect& part : parts) {
        QImage partial(canvas.size(), QImage::Format_RGB32);
        partial.fill(Qt::black);
        // render() places the region's top left at the given offset; passing the part's own corner
        // keeps partial and full coordinates equal.
        canvas.render(&partial, part.topLeft(), QRegion(part));
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                QCOMPARE(partial.pixel(x, y), full.pixel(x, y));
    }
    // The image really is where the mapping says: widget centre shows the
    // image point (scroll + offset).
    const QPointF centreImage = canvas.viewOrigin();
    const QPoint c = KvViewGeometry::widgetCentre(canvas.size());
    // The view origin is (79 - 13, 59 + 7) = (66, 66). One pixel right and down of the centre is
    // expected to show the same doubled image pixel, and the mask removes the alpha byte before
    // comparing.
    QCOMPARE(full.pixel(c + QPoint(1, 1)) & 0xffffff,
             pattern(160, 120).pixel(centreImage.toPoint()) & 0xffffff);
}

void TestCanvasMapping::dragsTheWhiteBalanceRectangle()
{
    KvPresentWidget canvas(true);
    canvas.resize(399, 299); // centre (199, 149): widget and image pixels coincide
    canvas.resetImage(399, 299);
    QCOMPARE(KvWidgetState::liveImageSize(), QSize(399, 299));
    const QRect start(QPoint(100, 100), QPoint(200, 200));
    canvas.setAuxRect(eAuxRectWhiteBalance, start);
    // The flag hides: false shows the rectangle and true hides it.
    canvas.setAuxRectVisible(eAuxRectWhiteBalance, false);
    QSignalSpy changed(&canvas, &KvPresentWidget::auxRectChanged);
    QSignalSpy fini(&canvas, &KvPresentWidget::auxRectChangedFini);

    // A move without buttons goes before the press, as with a real mouse, and sets the hover
    // cursor.
    sendMouse(&canvas, QEvent::MouseMove, QPoint(150, 150), Qt::NoButton, Qt::NoButton);
    QCOMPARE(canvas.cursor().shape(), Qt::SizeAllCursor);
    sendMouse(&canvas, QEvent::MouseButtonPress, QPoint(150, 150), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&canvas, QEvent::MouseMove, QPoint(160, 170), Qt::NoButton, Qt::LeftButton);
    sendMouse(&canvas, QEvent::MouseButtonRelease, QPoint(160, 170), Qt::LeftButton, Qt::NoButton);

    // From (150, 150) to (160, 170) is a step of (10, 20), giving corners (110, 120) and (210,
    // 220).
    const QRect moved = start.translated(10, 20);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toRect(), moved);
    QCOMPARE(changed.at(0).at(1).value<eAuxRectType>(), eAuxRectWhiteBalance);
    QCOMPARE(fini.count(), 1);
    QCOMPARE(fini.at(0).at(0).toRect(), moved);
    QCOMPARE(canvas.auxRect(eAuxRectWhiteBalance)->rect(), moved);

    // Over a corner handle the cursor shows the diagonal resize.
    sendMouse(&canvas, QEvent::MouseMove, moved.bottomRight(), Qt::NoButton, Qt::NoButton);
    QCOMPARE(canvas.cursor().shape(), Qt::SizeFDiagCursor);
}

// Both gestures are the same and run over the same rectangle; only the hidden flag differs, so the
// count going from 0 to 1 depends on it alone.
void TestCanvasMapping::hiddenRectangleLeavesThePress()
{
    KvPresentWidget canvas(true);
    canvas.resize(399, 299);
    canvas.resetImage(399, 299);
    canvas.setAuxRect(eAuxRectExposure, QRect(QPoint(100, 100), QPoint(200, 200)));
    canvas.setAuxRectVisible(eAuxRectExposure, true);
    QSignalSpy fini(&canvas, &KvPresentWidget::auxRectChangedFini);
    sendMouse(&canvas, QEvent::MouseMove, QPoint(150, 150), Qt::NoButton, Qt::NoButton);
    sendMouse(&canvas, QEvent::MouseButtonPress, QPoint(150, 150), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&canvas, QEvent::MouseButtonRelease, QPoint(150, 150), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(fini.count(), 0);
    // Shown again, the same gesture reports the (unchanged) rectangle.
    canvas.setAuxRectVisible(eAuxRectExposure, false);
    sendMouse(&canvas, QEvent::MouseMove, QPoint(150, 150), Qt::NoButton, Qt::NoButton);
    sendMouse(&canvas, QEvent::MouseButtonPress, QPoint(150, 150), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&canvas, QEvent::MouseButtonRelease, QPoint(150, 150), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(fini.count(), 1);
    QCOMPARE(fini.at(0).at(1).value<eAuxRectType>(), eAuxRectExposure);
}

// Setting a rectangle on such a page has no effect, and auxRect() returns null. pixelAt() gives
// black outside the image; valid columns run from 0 to 49.
void TestCanvasMapping::imageCanvasHasNoRectangles()
{
    KvImageView page(false);
    page.setImage(pattern(50, 40));
    page.setAuxRect(eAuxRectWhiteBalance, QRect(1, 1, 30, 30));
    page.setAuxRectVisible(eAuxRectWhiteBalance, false);
    QVERIFY(!page.canvas()->auxRect(eAuxRectWhiteBalance));
    QVERIFY(!page.canvas()->auxRect(eAuxRectExposure));
    QCOMPARE(page.canvas()->pixelAt(-1, 0), qRgb(0, 0, 0));
    QCOMPARE(page.canvas()->pixelAt(50, 0), qRgb(0, 0, 0));
    QCOMPARE(page.canvas()->pixelAt(49, 39), pattern(50, 40).pixel(49, 39));
}

// currentBounds() is one value shared by the pages. A page that is not current keeps its new size
// to itself until activate() publishes it: b then gives 320 x 240, from its last change, not 300 x
// 200.
void TestCanvasMapping::onlyTheCurrentPageSetsBounds()
{
    QStackedWidget stack;
    auto* a = new KvImageView(false);
    auto* b = new KvImageView(false);
    stack.addWidget(a);
    stack.addWidget(b);
    stack.setCurrentWidget(a);
    a->setImage(pattern(100, 50));
    QCOMPARE(KvWidget::currentBounds(), QSizeF(100, 50));
    b->setImage(pattern(300, 200));
    QCOMPARE(KvWidget::currentBounds(), QSizeF(100, 50));
    b->resetImage(320, 240);
    QCOMPARE(KvWidget::currentBounds(), QSizeF(100, 50));
    stack.setCurrentWidget(b);
    b->activate();
    QCOMPARE(KvWidget::currentBounds(), QSizeF(320, 240));
    stack.setCurrentWidget(a);
    a->activate();
    QCOMPARE(KvWidget::currentBounds(), QSizeF(100, 50));
}

// Only the message and its first value are passed on, so 9 is dropped from (3, 9). eMMsgNone goes
// no further and eMMsgCursor is used up by the canvas itself, which is why neither is in the
// expected list.
void TestCanvasMapping::managerMessagesAreRouted()
{
    KvPresentWidget canvas(false);
    QList<QPair<int, int>> passed;
    connect(&canvas, &KvWidget::postCustomMsg, this,
            [&passed](eMMsg msg, int value) { passed.append({ int(msg), value }); });
    canvas.onRecvMeasureMsg(eMMsgNone, 5, 5);
    canvas.onRecvMeasureMsg(eMMsgShapeAdded, 3, 9);
    canvas.onRecvMeasureMsg(eMMsgRefresh, -1, -1);
    canvas.onRecvMeasureMsg(eMMsgCurrentChanged, -1, -1);
    canvas.onRecvMeasureMsg(eMMsgCursor, eCursorShape, int(Qt::CrossCursor));
    QCOMPARE(canvas.cursor().shape(), Qt::CrossCursor);
    // eCursorShape carries a Qt::CursorShape number, while eCursorOwn carries one of the program's
    // own cursor values, which may become a bitmap cursor.
    canvas.onRecvMeasureMsg(eMMsgCursor, eCursorOwn, eCursorNormal);
    QCOMPARE(canvas.cursor().shape(), Qt::ArrowCursor);
    canvas.onRecvMeasureMsg(eMMsgCursor, eCursorOwn, eCursorMoveShape);
    QCOMPARE(canvas.cursor().shape(), Qt::BitmapCursor);
    canvas.onRecvMeasureMsg(eMMsgCursor, eCursorShape, 9999); // no such cursor: unchanged
    QCOMPARE(canvas.cursor().shape(), Qt::BitmapCursor);
    const QList<QPair<int, int>> expected = { { eMMsgShapeAdded, 3 }, { eMMsgRefresh, -1 },
                                              { eMMsgCurrentChanged, -1 } };
    QCOMPARE(passed, expected);
}

void TestCanvasMapping::watermarkSitsInsideTheBottomRight_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("100%") << 1.0;
    QTest::newRow("50%") << 0.5;
}

void TestCanvasMapping::watermarkSitsInsideTheBottomRight()
{
    QFETCH(double, scale);
    KvPresentWidget canvas(false);
    canvas.resize(401, 301);
    QImage black(400, 300, QImage::Format_RGB888);
    black.fill(Qt::black);
    canvas.setImage(black);
    canvas.setScale(scale);
    // Renders the canvas afresh and counts clearly green pixels. The area is taken by value
    // because it is clipped to the shot: at 100% the image corner maps to (401, 301), just outside
    // the 401 x 301 canvas, and reading there would be out of range.
    auto greenIn = [&canvas](QRect area) {
        QImage shot(canvas.size(), QImage::Format_RGB32);
        canvas.render(&shot);
        int n = 0;
        area = area.intersected(shot.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.green() > 120 && c.red() < 100 && c.blue() < 100)
                    ++n;
            }
        return n;
    };
    QCOMPARE(greenIn(canvas.rect()), 0); // no watermark, nothing green
    canvas.setWatermark(QStringLiteral("SirevoLITE"));
    // The image's bottom-right corner on screen.
    const QPointF corner = KvViewGeometry::mapToWidget(QPointF(400, 300), canvas.size(), scale, QPoint(0, 0),
                                                       canvas.imageOffset());
    const QPoint br = corner.toPoint();
    // Looks for the text in the 200 x 60 pixels before the corner. The threshold is low because
    // the number of green pixels depends on the font.
    QVERIFY(greenIn(QRect(QPoint(br.x() - 200, br.y() - 60), br)) > 20);
    // About 20 screen pixels stay free at the right and bottom at any zoom.
    QCOMPARE(greenIn(QRect(QPoint(br.x() - 17, 0), QPoint(br.x() + 5, br.y()))), 0);
    QCOMPARE(greenIn(QRect(QPoint(0, br.y() - 17), QPoint(br.x(), br.y() + 5))), 0);
}

QTEST_MAIN(TestCanvasMapping)
#include "tst_canvasmapping.moc"
