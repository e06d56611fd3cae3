// The shape base and the line, point and cross-hair shapes.
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "base/unithelpers.h"
#include "measure/kvarbline.h"
#include "measure/kvarrow.h"
#include "measure/kvcrosshline.h"
#include "measure/kvcrossvline.h"
#include "measure/kvhline.h"
#include "measure/kvpoint.h"
#include "measure/kvvline.h"
#include "support_measurehost.h"

namespace {
// A shape whose measures are set by the test, to check the label texts.
class FakeShape : public KvShape
{
public:
    explicit FakeShape(int type)
        : KvShape(type)
    {
    }
    // An empty area: this shape is there for its values and can't be hit.
    KvHitArea hitRegion(int) const override { return KvHitArea(); }
    void paint(QPainter*) override {}
    double length() const override { return len; }
    double area() const override { return ar; }
    double secondDistance() const override { return second; }
    double angle() const override { return ang; }
    QPointF position() const override { return pos; }
    // A measure the test doesn't set stays at -1 and has to read as "does not apply";
    // valuesBelowZero() relies on this for the area.
    double len = -1, ar = -1, second = -1, ang = -1;
    QPointF pos;
};

// One pixel is one millimetre.
void inMillimetres(TestMeasureHost* host)
{
    // 1000 pixels per metre make one pixel one millimetre, and unit 3 is the millimetre. Values
    // set in pixels therefore appear unchanged in the labels.
    host->resolution = 1000.0;
    host->unit = 3;
}

// The caller owns the new shape. The points are set in order, which counts for an arrow, where the
// first is the tail and the second the tip.
template <class T>
T* lineFrom(const QPointF& a, const QPointF& b)
{
    T* s = new T();
    s->setPoint(0, a);
    s->setPoint(1, b);
    return s;
}
} // namespace

class TestShapeBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installEnglishTexts();
    }
    // The bounds are static, and several tests set others; each test starts again from 640 x 480.
    void init() { KvShape::setImageBounds(QSizeF(640, 480)); }

    void freeLineLabelUncalibrated()
    {
        // The sides 30 and 40 give a length of 50, and without a host the unit is the pixel.
        QScopedPointer<KvArbLine> line(lineFrom<KvArbLine>(QPointF(0, 0), QPointF(30, 40)));
        QCOMPARE(line->length(), 50.0);
        QCOMPARE(line->labelLine(eLineLength, 0), QStringLiteral(" L = 50.00 px "));
    }

    void freeLineLabelCalibrated()
    {
        TestMeasureHost host;
        host.resolution = 4000000.0; // 200 px over 50 um
        host.unit = 2;
        QScopedPointer<KvArbLine> line(lineFrom<KvArbLine>(QPointF(10, 10), QPointF(110, 10)));
        // 100 pixels at 4e6 per metre are 25 um. The start at 10 pixels becomes 2.5 um in the
        // record, so positions are converted as well as lengths.
        QCOMPARE(line->labelLine(eLineLength, 0), QStringLiteral(" L = 25.00 ") + QString::fromUtf8("µm") + " ");
        const ShapeInfo info = fillShapeInfo(line.data(), 0);
        QCOMPARE(info.length, 25.0);
        QCOMPARE(info.start, QPointF(2.5, 2.5));
        // The same shape asks again for each label: with unit 0 it shows pixels, although the page
        // is still calibrated.
        host.unit = 0; // pixels
        QCOMPARE(line->labelLine(eLineLength, 0), QStringLiteral(" L = 100.00 px "));
    }

    void labelTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("area") << 0 << 1 << 0 << QString::fromUtf8(" A = 12.34 mm² ");
        // Index 2 picks the second length and also puts the number into the name, "L2".
        QTest::newRow("second length") << 13 << 4 << 2 << QStringLiteral(" L2 = 3.00 mm ");
        QTest::newRow("position") << 7 << 5 << 0 << QStringLiteral(" (1.00,2.00) mm ");
        QTest::newRow("angle") << 8 << 6 << 0 << QString::fromUtf8(" 45.00° ");
        // For type 23 the name and the equals sign are left out, and a whole value loses its
        // decimals.
        QTest::newRow("scale bar") << 23 << 4 << 0 << QStringLiteral(" 100 mm ");
        // An unknown item gives an empty value but keeps the unit, which leaves two blanks in
        // front of it.
        QTest::newRow("unknown item") << 0 << 12 << 0 << QStringLiteral("  mm ");
    }
    void labelTexts()
    {
        QFETCH(int, type);
        QFETCH(int, item);
        QFETCH(int, index);
        QFETCH(QString, expected);
        TestMeasureHost host;
        inMillimetres(&host);
        FakeShape s(type);
        s.ar = 12.34;
        s.second = 3.0;
        s.pos = QPointF(1, 2);
        s.ang = 45.0;
        s.len = 100.0;
        QCOMPARE(s.labelLine(item, index), expected);
    }

    // Only the answer that says a measure does not apply labels "--"; a
    // value below 0 is a value, in the label and in the record.
    void valuesBelowZero_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("lengthLine");
        QTest::addColumn<QString>("angleLine");
        QTest::newRow("below zero") << -2.5 << -30.0 << QStringLiteral(" L = -2.50 mm ")
                                    << QString::fromUtf8(" -30.00° ");
        QTest::newRow("does not apply") << double(KvShape::kNoValue) << double(KvShape::kNoValue)
                                        << QStringLiteral(" L = -- mm ") << QStringLiteral(" -- ");
        QTest::newRow("no number") << qQNaN() << qQNaN() << QStringLiteral(" L = -- mm ") << QStringLiteral(" -- ");
    }
    void valuesBelowZero()
    {
        QFETCH(double, length);
        QFETCH(double, angle);
        QFETCH(QString, lengthLine);
        QFETCH(QString, angleLine);
        TestMeasureHost host;
        inMillimetres(&host);
        FakeShape s(5);
        s.len = length;
        s.ang = angle;
        QCOMPARE(s.labelLine(eLineLength, 0), lengthLine);
        QCOMPARE(s.labelLine(eLineAngle, 0), angleLine);
        const ShapeInfo info = fillShapeInfo(&s, 0);
        // A NaN is not equal to itself, so the first comparison is false for it alone; both the
        // NaN row and the "does not apply" row count as no value.
        const bool applies = length == length && length != KvShape::kNoValue;
        QCOMPARE(info.hasValue(eInfoLength), applies);
        QCOMPARE(info.hasValue(eInfoAngle), applies);
        QVERIFY(!info.hasValue(eInfoArea));
        if (applies) {
            QCOMPARE(info.length, length);
            QCOMPARE(info.angle, angle);
        } else {
            // A NaN would fail this check, so the record has to hold a negative number in its
            // place.
            QVERIFY(info.length < 0); // the CSV leaves such a field empty
        }
    }

    void setPointRules()
    {
        FakeShape s(5);
        QCOMPARE(s.boundingRect(), QRectF(0, 0, 0, 0));
        QCOMPARE(s.center(), QPointF(0, 0));
        for (int i = 0; i < 3; ++i)
            s.setPoint(i, QPointF(i, i));
        // An index equal to the number of points appends. Index 5 with four points would leave a
        // gap, and -1 is no index; both are ignored.
        s.setPoint(3, QPointF(9, 9));
        QCOMPARE(s.pointCount(), 4);
        s.setPoint(5, QPointF(7, 7));
        s.setPoint(-1, QPointF(7, 7));
        QCOMPARE(s.points(), QList<QPointF>({QPointF(0, 0), QPointF(1, 1), QPointF(2, 2), QPointF(9, 9)}));
        // Reading one past the end gives (0, 0) and not an error.
        QCOMPARE(s.point(4), QPointF(0, 0));
    }

    void moveClamping_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("left");
        // The line covers x from 10 to 110. A step of -50 would bring its left end to -40, so it
        // stops at 0.
        QTest::newRow("stops at the left edge") << 640.0 << -50.0 << 0.0;
        QTest::newRow("free move") << 640.0 << 25.0 << 35.0;
        // A shape 100 wide can't fit into 80. Moved to the right, it ends with its right side on
        // the edge, 80 - 100 = -20; moved to the left, as in the next row, it stops with its left
        // side at 0.
        QTest::newRow("right edge wins in a narrow image") << 80.0 << 5.0 << -20.0;
        QTest::newRow("narrow image, moved left") << 80.0 << -50.0 << 0.0;
    }
    void moveClamping()
    {
        QFETCH(double, width);
        QFETCH(double, dx);
        QFETCH(double, left);
        KvShape::setImageBounds(QSizeF(width, 480));
        QScopedPointer<KvArbLine> line(lineFrom<KvArbLine>(QPointF(10, 100), QPointF(110, 150)));
        line->moveBy(QPointF(dx, 0));
        QCOMPARE(line->boundingRect().left(), left);
        // The move is shortened for the shape as a whole, so its width stays the same.
        QCOMPARE(line->boundingRect().width(), 100.0);
        QCOMPARE(line->point(0).y(), 100.0);
    }

    // A flip of the camera frame must leave the shape on the same pixel.
    void mirrorFollowsFlippedFrame_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("even width") << 640 << 9 << true;
        QTest::newRow("odd width") << 641 << 9 << true;
        QTest::newRow("even height") << 9 << 480 << false;
        QTest::newRow("odd height") << 9 << 481 << false;
    }
    void mirrorFollowsFlippedFrame()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, horizontal);
        KvShape::setImageBounds(QSizeF(width, height));
        QImage frame(width, height, QImage::Format_RGB888);
        frame.fill(Qt::black);
        // The mark is off the middle along the axis that is flipped and on the middle, 4 of 0 to
        // 8, along the other one.
        const QPoint marked(horizontal ? 3 : 4, horizontal ? 4 : 3);
        frame.setPixelColor(marked, Qt::white);
        KvPoint point;
        point.setPoint(0, QPointF(marked));
        const QImage flipped = frame.mirrored(horizontal, !horizontal);
        // The mirror has to work with the last pixel index, not the width: in 640 columns pixel 3
        // goes to 639 - 3 = 636, in 641 columns to 637. Taking 640 - 3 would be one pixel off.
        horizontal ? point.mirrorHorizontal() : point.mirrorVertical();
        const QPoint now = point.point(0).toPoint();
        QCOMPARE(flipped.pixelColor(now), QColor(Qt::white));
        // Twice is the identity.
        horizontal ? point.mirrorHorizontal() : point.mirrorVertical();
        QCOMPARE(point.point(0), QPointF(marked));
    }

    void handleSquares_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("side");
        // A handle is 8 pixels on screen, so its side in the image is 8 divided by the zoom: 16 at
        // 0.5. At zoom 3 the result 2.67 is cut to 2. A scale of 0 can't be divided by and gives
        // the plain 8.
        QTest::newRow("zoom 3") << 3.0 << 2.0;
        QTest::newRow("zoom 0.5") << 0.5 << 16.0;
        QTest::newRow("zoom 1") << 1.0 << 8.0;
        QTest::newRow("no page") << 0.0 << 8.0;
    }
    void handleSquares()
    {
        QFETCH(double, scale);
        QFETCH(double, side);
        TestMeasureHost host;
        host.scale = scale;
        const QRectF r = KvShape::handleSquare(QPointF(100, 50));
        QCOMPARE(r.width(), side);
        QCOMPARE(r.center(), QPointF(100, 50));
    }

    void labelHitBorder()
    {
        QScopedPointer<KvArbLine> line(lineFrom<KvArbLine>(QPointF(100, 200), QPointF(300, 200)));
        const QRectF r = line->labelRect();
        QVERIFY(!r.isEmpty());
        QVERIFY(line->labelHit(r.center()));
        // Half a pixel inside the left edge is still no hit: the outermost pixels of the label
        // don't count, on the top side either.
        QVERIFY(!line->labelHit(QPointF(int(r.left()) + 0.5, r.center().y())));
        QVERIFY(!line->labelHit(QPointF(r.center().x(), int(r.top()) + 0.25)));
        line->setLocked(true);
        QVERIFY(!line->labelHit(r.center()));

        // A label far past the int range (as a circle through three almost
        // collinear points has) is hit where it is and nowhere else.
        line->setLocked(false);
        // An int ends near 2.1e9, so a rectangle converted to whole numbers could not hold this
        // place.
        line->setLabelOffset(QPointF(-5e10, 3e10));
        const QRectF far = line->labelRect();
        QVERIFY(far.left() < -4e10 && far.top() > 2e10);
        QVERIFY(line->labelHit(far.center()));
        QVERIFY(!line->labelHit(r.center()));
    }

    void hiddenOrLockedNotHit()
    {
        QScopedPointer<KvArbLine> line(lineFrom<KvArbLine>(QPointF(10, 10), QPointF(100, 80)));
        line->handleRects();
        QVERIFY(line->hitTest(QPointF(55, 45)));
        QVERIFY(line->hitHandle(QPointF(10, 10)));
        line->setVisible(false);
        QVERIFY(!line->hitTest(QPointF(55, 45)));
        QVERIFY(!line->hitHandle(QPointF(10, 10)));
        line->setVisible(true);
        line->setLocked(true);
        QVERIFY(!line->hitTest(QPointF(55, 45)));
        QVERIFY(!line->hitHandle(QPointF(10, 10)));
    }

    // A line across a stitched mosaic: its hit region is a band to test by
    // arithmetic, not a pixel region of one rectangle per row, and a press
    // anywhere along it still hits.
    void longLineHitsWithoutABigRegion()
    {
        KvShape::setImageBounds(QSizeF(20000, 15000));
        QScopedPointer<KvArbLine> line(lineFrom<KvArbLine>(QPointF(0, 0), QPointF(20000, 15000)));
        QVERIFY(line->hitRegion(5).rectCount() <= 4);
        QVERIFY(line->hitTest(QPointF(18000, 13500)));
        // This point lies past the end, by 3 * 0.8 + 2 * 0.6 = 3.6 pixels along the line, still
        // within the tolerance of 5.
        QVERIFY(line->hitTest(QPointF(20003, 15002)));
        // 8 pixels straight below the line are 8 * 0.8 = 6.4 pixels at right angles to it, which
        // is outside the band.
        QVERIFY(!line->hitTest(QPointF(18000, 13508)));
        QScopedPointer<KvArrow> arrow(lineFrom<KvArrow>(QPointF(20000, 0), QPointF(0, 15000)));
        QVERIFY(arrow->hitRegion(5).rectCount() <= 4);
        QVERIFY(arrow->hitTest(QPointF(10000, 7500)));
    }

    void lineBandIsRotatedRectangle()
    {
        const KvHitArea band = KvShape::lineBand(QPointF(0, 0), QPointF(100, 100), 5);
        QVERIFY(band.contains(QPoint(50, 50)));
        // Distance is measured across the slanted line: (52, 48) is about 2.8 away and inside,
        // (60, 40) about 14.1 and outside. An upright box around the line would contain both.
        QVERIFY(band.contains(QPoint(52, 48)));
        QVERIFY(!band.contains(QPoint(60, 40)));
        QVERIFY(band.contains(QPoint(-2, -2)));  // lengthened by t at the end
        QVERIFY(!band.contains(QPoint(-8, -8)));
        const KvHitArea flat = KvShape::lineBand(QPointF(10, 20), QPointF(50, 20), 5);
        // A QRect built from two corners includes both of them, so the band runs 5 pixels out on
        // each side: 10 - 5, 20 - 5, 50 + 5 and 20 + 5.
        QCOMPARE(flat.boundingRect(), QRect(QPoint(5, 15), QPoint(55, 25)));
    }

    void horizontalAndVerticalConstraints()
    {
        KvHLine h;
        h.setPoint(0, QPointF(10, 20));
        // The first point fixes the height; from later ones just the x is used, so 95 is dropped.
        h.setPoint(1, QPointF(200, 95));
        QCOMPARE(h.points(), QList<QPointF>({QPointF(10, 20), QPointF(200, 20)}));
        // Even point 0 itself can no longer change the height once the line has it.
        h.setPoint(0, QPointF(5, 70));
        QCOMPARE(h.point(0), QPointF(5, 20));
        KvVLine v;
        v.setPoint(0, QPointF(10, 20));
        v.setPoint(1, QPointF(200, 95));
        QCOMPARE(v.points(), QList<QPointF>({QPointF(10, 20), QPointF(10, 95)}));
        v.setPoint(1, QPointF(3, 40));
        QCOMPARE(v.point(1), QPointF(10, 40));
    }

    // Within 4 pixels above or below; never when hidden or locked.
    void horizontalLineHitAndFlags()
    {
        KvHLine h;
        h.setPoint(0, QPointF(10, 20));
        h.setPoint(1, QPointF(200, 20));
        QVERIFY(h.hitTest(QPointF(100, 24)));
        QVERIFY(h.hitTest(QPointF(100, 16)));
        QVERIFY(!h.hitTest(QPointF(100, 25)));
        h.setVisible(false);
        QVERIFY(!h.hitTest(QPointF(100, 20)));
        h.setVisible(true);
        h.setLocked(true);
        QVERIFY(!h.hitTest(QPointF(100, 20)));
        QScopedPointer<KvArbLine> line(lineFrom<KvArbLine>(QPointF(10, 20), QPointF(200, 20)));
        line->setVisible(false);
        QVERIFY(!line->hitTest(QPointF(100, 20)));
    }

    void arrowBarbs_data()
    {
        QTest::addColumn<QPointF>("tail");
        QTest::addColumn<QPointF>("tip");
        QTest::addColumn<QPointF>("barb1");
        QTest::addColumn<QPointF>("barb2");
        // From the tip the barbs go 24 back along the shaft and 15.84 to each side: 100 - 24 = 76.
        // They turn with the shaft, which is why the signs swap for the arrow to the left.
        QTest::newRow("right") << QPointF(0, 0) << QPointF(100, 0) << QPointF(76, -15.84) << QPointF(76, 15.84);
        QTest::newRow("left") << QPointF(100, 0) << QPointF(0, 0) << QPointF(24, 15.84) << QPointF(24, -15.84);
        QTest::newRow("up") << QPointF(50, 100) << QPointF(50, 0) << QPointF(34.16, 24) << QPointF(65.84, 24);
        // Without a length there is no direction; the barbs then lie as if the arrow pointed
        // straight down, at 50 - 24 = 26.
        QTest::newRow("same point") << QPointF(50, 50) << QPointF(50, 50) << QPointF(65.84, 26) << QPointF(34.16, 26);
    }
    void arrowBarbs()
    {
        QFETCH(QPointF, tail);
        QFETCH(QPointF, tip);
        QFETCH(QPointF, barb1);
        QFETCH(QPointF, barb2);
        KvArrow arrow;
        arrow.setPoint(0, tail);
        // With the tail alone there is nothing to put barbs on.
        QVERIFY(arrow.decorPoints().isEmpty());
        arrow.setPoint(1, tip);
        QCOMPARE(arrow.decorPoints().size(), 2);
        QVERIFY(std::hypot(arrow.decorPoint(0).x() - barb1.x(), arrow.decorPoint(0).y() - barb1.y()) < 1e-9);
        QVERIFY(std::hypot(arrow.decorPoint(1).x() - barb2.x(), arrow.decorPoint(1).y() - barb2.y()) < 1e-9);
    }

    void arrowOfOnePoint()
    {
        KvArrow arrow;
        arrow.setPoint(0, QPointF(40, 40));
        // The area is asked for while the arrow has one point, so the checks further down also
        // show that this empty answer isn't kept once the second point is there.
        QVERIFY(arrow.hitRegion(5).isEmpty());
        QVERIFY(!arrow.hitTest(QPointF(40, 40)));
        arrow.setPoint(1, QPointF(140, 40));
        arrow.setDirty();
        // The lower barb runs from (140, 40) to (116, 55.84) and passes about 3 pixels from this
        // point. The shaft is 10 pixels away, too far to be what is hit.
        QVERIFY(arrow.hitTest(QPointF(120, 50))); // near the lower barb
        QVERIFY(arrow.hitTest(QPointF(90, 42)));
    }

    void pointSquareAndPlus()
    {
        KvPoint point;
        point.setPenWidth(2);
        point.setPoint(0, QPointF(30, 30));
        // The square is 12 pixels plus the pen width, here 14, centred on the point: 30 - 7 = 23.
        QCOMPARE(point.boundingRect(), QRectF(23, 23, 14, 14));
        QVERIFY(!point.hitHandle(QPointF(30, 30)));
        QVERIFY(point.hitTest(QPointF(36, 30)));
        point.setVisible(false);
        QVERIFY(!point.hitTest(QPointF(36, 30)));
        point.setVisible(true);
        // The label is switched off, and the selection below as well, so that the pixels checked
        // belong to the plus sign.
        point.setShownItems(0);
        point.setPenColor(Qt::white);
        point.setPenWidth(0);
        QImage image(60, 60, QImage::Format_RGB888);
        image.fill(Qt::black);
        KvShape::setPaintOffset(QPointF(0, 0));
        point.setSelected(false);
        {
            QPainter painter(&image);
            point.draw(&painter);
        }
        // The plus sign spans the 12-pixel square of a 0-width pen.
        QVERIFY(qGray(image.pixel(25, 30)) > 100);
        QVERIFY(qGray(image.pixel(30, 25)) > 100);
        QCOMPARE(qGray(image.pixel(20, 30)), 0);
        // This pixel is inside the square but on neither stroke: it tells a plus sign from a
        // filled square.
        QCOMPARE(qGray(image.pixel(25, 25)), 0);
    }

    void crossHairMovesOnOneAxis()
    {
        KvShape::setImageBounds(QSizeF(100, 100));
        KvCrossHLine h;
        h.setPoint(0, QPointF(0, 95));
        h.setPoint(1, QPointF(100, 95));
        // The sideways part of the move is dropped. The line goes to 95 + 12 = 107, beyond the
        // image height of 100, so the usual stop at the edge doesn't apply to cross-hairs.
        h.moveBy(QPointF(30, 12));
        QCOMPARE(h.points(), QList<QPointF>({QPointF(0, 107), QPointF(100, 107)}));
        KvCrossVLine v;
        v.setPoint(0, QPointF(10, 0));
        v.setPoint(1, QPointF(10, 100));
        v.moveBy(QPointF(-30, 12));
        QCOMPARE(v.points(), QList<QPointF>({QPointF(-20, 0), QPointF(-20, 100)}));
        QCOMPARE(v.handleRects().size(), 3);
        // Three handles exist, yet none can be gripped; the line is moved as a whole.
        QVERIFY(!v.hitHandle(QPointF(-20, 0)));
    }

    void defaultPens()
    {
        KvHLine pink;
        QCOMPARE(pink.penColor(), QColor("pink"));
        QCOMPARE(pink.penWidth(), 0);
        KvCrossHLine cross;
        QVERIFY(cross.penColor().isValid());
        QCOMPARE(cross.penStyle(), ePenSolid);
        TestMeasureHost host;
        DefaultProperty wide;
        wide.width = 3;
        wide.style = ePenDot;
        wide.color = QColor("lime");
        // The place in the list is the shape type. Five plain entries fill places 0 to 4, so the
        // wide pen lands at 5, the place the free line reads.
        host.pens = QList<DefaultProperty>() << DefaultProperty() << DefaultProperty() << DefaultProperty()
                                             << DefaultProperty() << DefaultProperty() << wide;
        KvArbLine line;
        QCOMPARE(line.penWidth(), 3);
        QCOMPARE(line.penStyle(), ePenDot);
        QCOMPARE(line.pen().style(), Qt::DotLine);
        QCOMPARE(line.penColor(), QColor("lime"));
    }

    void zeroWidthPenFollowsZoom()
    {
        TestMeasureHost host;
        host.scale = 4.0;
        KvArbLine line;
        line.setPenWidth(0);
        // Width 0 means one pixel on screen at whatever zoom: 1 / 4 = 0.25 in the image. A width
        // above 0 is in image pixels and isn't divided.
        QCOMPARE(line.pen().widthF(), 0.25);
        line.setPenWidth(5);
        QCOMPARE(line.pen().widthF(), 5.0);
    }
};

QTEST_MAIN(TestShapeBase)
#include "tst_shapebase.moc"
