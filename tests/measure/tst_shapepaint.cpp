// The shapes' paint bounds and the manager's culled paint: every pixel a
// shape draws lies within its bounds, in every state it can be drawn in;
// a paint that skips the shapes outside the painter's view and reuses kept
// label layouts equals a full paint, pixel for pixel, and leaves the shapes
// as a full paint does.
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

#include "tests/support/canvaspaint.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpaintmemo.h"
#include "measure/kvshape.h"
#include "support_measurehost.h"

namespace {
constexpr double kImageW = 300, kImageH = 200;
// Room around the image for labels above shapes near its top edge.
constexpr int kPad = 160;

// The device box of the pixels that differ from the transparent start.
QRect paintedBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// As a canvas paints: the image centred on the device, the paint offset
// minus the image's centre pixel.
void setUpCanvasPainter(QPainter* p, const QSize& device, double zoom, const QPointF& scroll,
                        const QPointF& imageCentre)
{
    p->setRenderHint(QPainter::Antialiasing);
    p->translate((device.width() - 1) / 2, (device.height() - 1) / 2);
    p->scale(zoom, zoom);
    p->translate(-scroll);
    KvShape::setPaintOffset(-imageCentre);
}

// Points that make the figures odd: all on one spot, all on a line, two
// lines all but parallel.
QList<QPointF> specialPoints(const QString& kind, int count)
{
    QList<QPointF> pts;
    for (int i = 0; i < count; ++i) {
        if (kind == QLatin1String("one spot"))
            pts << QPointF(120, 90);
        else if (kind == QLatin1String("in a row"))
            pts << QPointF(40 + 30 * i, 50 + 20 * i);
        else // nearly parallel: pairs along two lines that meet far away
            pts << QPointF(20 + 200 * (i % 2), 60 + 40 * (i / 2) + 0.001 * i);
    }
    return pts;
}
} // namespace

class TestShapePaint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void boundsHoldEveryPixel_data();
    void boundsHoldEveryPixel();
    void culledPaintEqualsFull_data();
    void culledPaintEqualsFull();
    void culledShapeEndsAsDrawn();

private:
    std::unique_ptr<TestMeasureHost> m_host;
};

void TestShapePaint::init()
{
    installEnglishTexts();
    m_host.reset(new TestMeasureHost);
    KvPaintMemo::setEnabled(true);
}

void TestShapePaint::cleanup()
{
    KvPaintMemo::setEnabled(true);
    KvShape::setPaintOffset(QPointF(0, 0));
    m_host.reset();
}

void TestShapePaint::boundsHoldEveryPixel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("points");
    const double zooms[] = {0.4, 1.0, 2.5};
    for (int type = 0; type < eShapeTypeCount; ++type) {
        const int complete = kvtest::completePointCount(type);
        for (double zoom : zooms) {
            // While it is drawn: every count of points up to complete (a
            // cross-hair always has both of its points).
            const bool crossHair = type == eShapeCrossHLine || type == eShapeCrossVLine;
            for (int count = crossHair ? complete : 1; count <= complete; ++count) {
                QTest::addRow("type %d, %d points, zoom %.1f", type, count, zoom)
                    << type << count << zoom << QStringLiteral("random");
            }
            for (const char* kind : {"one spot", "in a row", "nearly parallel"})
                QTest::addRow("type %d, %s, zoom %.1f", type, kind, zoom) << type << complete << zoom << QString::fromLatin1(kind);
        }
    }
}

// Alone on a transparent device, selected or not, calibrated or not, with
// every label item shown, the label moved and pens from one pixel to
// eight: nothing drawn lies outside the bounds (grown by the margin the
// culling adds). Random points are tried with eight seeds.
void TestShapePaint::boundsHoldEveryPixel()
{
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(double, zoom);
    QFETCH(QString, points);
    const bool random = points == QLatin1String("random");
    m_host->scale = zoom;
    m_host->unit = 3;
    KvShape::setImageBounds(QSizeF(kImageW, kImageH));
    const QSize device(int(kImageW * zoom) + 2 * kPad, int(kImageH * zoom) + 2 * kPad);
    const QPointF centre(kImageW / 2, kImageH / 2);

    for (int seed = 1; seed <= (random ? 8 : 3); ++seed) {
        m_host->resolution = (seed % 2) ? 0.0 : 2345.6;
        QRandomGenerator rng(quint32(seed * 100 + type));
        std::unique_ptr<KvShape> shape(
            kvtest::makeShape(type, QRectF(0, 0, kImageW, kImageH), random ? count : 0, &rng));
        QVERIFY(shape);
        if (!random) {
            const QList<QPointF> pts = specialPoints(points, count);
            for (int i = 0; i < pts.size(); ++i)
                shape->setPoint(i, pts[i]);
        }
        shape->setPenWidth(seed % 4 == 2 ? 8 : seed % 4);
        shape->setSelected(seed % 3 != 0);
        shape->setLabelOffset(QPointF(seed * 7, -seed * 5));

        QImage target(device, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        setUpCanvasPainter(&painter, device, zoom, QPointF(0, 0), centre);
        shape->draw(&painter);
        const QTransform toDevice = painter.combinedTransform();
        painter.end();

        const QRect drawn = paintedBox(target);
        if (drawn.isEmpty())
            continue; // too few points for anything to show
        const QRectF bounds = shape->paintBounds();
        const QRectF allowed = toDevice.mapRect(bounds.translated(-centre)).adjusted(-4, -4, 4, 4);
        QVERIFY2(allowed.contains(QRectF(drawn)),
                 qPrintable(QStringLiteral("seed %9: drawn (%1,%2 %3x%4) past the bounds (%5,%6 %7x%8)")
                                .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())
                                .arg(allowed.x()).arg(allowed.y()).arg(allowed.width()).arg(allowed.height())
                                .arg(seed)));
    }
}

void TestShapePaint::culledPaintEqualsFull_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("scroll");
    QTest::addColumn<QRect>("exposed");
    QTest::addColumn<bool>("culls");
    // The image is 3000 x 2000, its centre pixel (1499, 999); the device
    // 640 x 480. All but the view of the whole image leave shapes out.
    QTest::newRow("full zoom, middle") << 1.0 << QPointF(0, 0) << QRect() << true;
    QTest::newRow("full zoom, top left corner") << 1.0 << QPointF(-1300, -850) << QRect() << true;
    QTest::newRow("zoom 3, near the right edge") << 3.0 << QPointF(1400, 200) << QRect() << true;
    QTest::newRow("zoomed out, all of it") << 0.2 << QPointF(0, 0) << QRect() << false;
    QTest::newRow("a strip exposed") << 1.0 << QPointF(300, -200) << QRect(200, 0, 37, 480) << true;
    QTest::newRow("a corner exposed, zoom 0.5") << 0.5 << QPointF(-600, 300) << QRect(500, 380, 140, 100) << true;
    QTest::newRow("scrolled past the image") << 1.0 << QPointF(1700, 0) << QRect() << true;
}

// A page of shapes inside, outside and across the exposed area: the paint
// as the canvas makes it (culled, with layouts kept from the paint before)
// equals a full paint of every shape with nothing kept.
void TestShapePaint::culledPaintEqualsFull()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, scroll);
    QFETCH(QRect, exposed);
    QFETCH(bool, culls);
    m_host->scale = zoom;
    m_host->resolution = 1500;
    m_host->unit = 2;
    const QSizeF image(3000, 2000);
    const QPointF centre(1499, 999);
    KvShape::setImageBounds(image);
    KvMeasureManager manager;
    QList<KvShape*> shapes = kvtest::spreadShapes(image, 140, 77);
    QRandomGenerator rng(8);
    for (int type : {eShapeRect, eShapeCircle, eShapeAngle}) // in the middle of the image
        shapes << kvtest::makeShape(type, QRectF(centre - QPointF(60, 40), QSizeF(120, 80)), 3, &rng);
    manager.setShapes(shapes);
    for (int i = 0; i < manager.shapeCount(); i += 3)
        manager.shapeAt(i)->setSelected(true); // past setShapes' own choice

    const QSize device(640, 480);
    const QRect clip = exposed.isEmpty() ? QRect(QPoint(0, 0), device) : exposed;
    QRectF area;
    auto paint = [&]() {
        QImage target(device, QImage::Format_RGB32);
        target.fill(QColor(171, 171, 171));
        QPainter p(&target);
        p.setClipRect(clip);
        setUpCanvasPainter(&p, device, zoom, scroll, centre);
        p.setClipRect(QRectF(-centre, image), Qt::IntersectClip);
        if (KvPaintMemo::enabled())
            area = KvShape::shownArea(&p);
        manager.paint(&p);
        return target;
    };
    paint(); // layouts kept from here on
    const QImage kept = paint();
    KvPaintMemo::setEnabled(false);
    const QImage full = paint();
    KvPaintMemo::setEnabled(true);
    QCOMPARE(kept, full);

    // The page really holds shapes inside, outside and across that area.
    int inside = 0, outside = 0, across = 0;
    QVERIFY(!area.isNull());
    for (KvShape* s : manager.shapes()) {
        const QRectF b = s->paintBounds();
        if (area.contains(b))
            ++inside;
        else if (area.intersects(b))
            ++across;
        else
            ++outside;
    }
    const QString counts = QStringLiteral("%1 in, %2 across, %3 out").arg(inside).arg(across).arg(outside);
    QVERIFY2(across > 0 && (outside > 0) == culls, qPrintable(counts));
    if (QByteArray(QTest::currentDataTag()) == "full zoom, middle")
        QVERIFY2(inside > 0, qPrintable(counts));
}

// A shape that is not drawn is left as drawing leaves it: its label font at
// the zoom in force (label boxes for hit tests and clamping follow the
// zoom) and its handles where they would be drawn; and the painter ends
// with the font that drawing the last shape leaves, which the watermark
// starts from.
void TestShapePaint::culledShapeEndsAsDrawn()
{
    KvShape::setImageBounds(QSizeF(kImageW, kImageH));
    m_host->scale = 1.0;
    QRandomGenerator rng(5);
    KvMeasureManager manager;
    manager.setShapes({kvtest::makeShape(eShapeRect, QRectF(0, 0, 50, 40), 2, &rng),
                       kvtest::makeShape(eShapeRect, QRectF(250, 150, 50, 40), 2, &rng)});
    KvShape* culled = manager.shapeAt(1);
    QVERIFY(culled->isSelected());
    QImage target(100, 80, QImage::Format_RGB32);
    KvShape::setPaintOffset(QPointF(0, 0));
    {
        QPainter p(&target);
        culled->draw(&p); // handles and font at zoom 1
    }
    const QList<QRectF> handlesAtOne = culled->handleRects();

    m_host->scale = 2.0; // handles and label font half as large
    QFont fontAfterFull;
    QRectF labelAfterFull;
    QList<QRectF> handlesAfterFull;
    {
        std::unique_ptr<KvShape> twin(KvMeasureManager::cloneShape(culled));
        QPainter p(&target);
        twin->draw(&p);
        fontAfterFull = p.font();
        labelAfterFull = twin->labelRect();
        handlesAfterFull = twin->handleRects();
    }
    QPainter p(&target);
    p.setFont(QFont(QStringLiteral("Serif"), 3));
    QVERIFY(!culled->drawWithin(&p, KvShape::shownArea(&p)));
    QCOMPARE(culled->labelRect(), labelAfterFull);
    QVERIFY(culled->hitHandle(handlesAfterFull.first().center()));
    QVERIFY(handlesAfterFull.first().width() < handlesAtOne.first().width());
    QVERIFY(!culled->hitHandle(handlesAtOne.first().topLeft() + QPointF(0.5, 0.5)));

    p.setFont(QFont(QStringLiteral("Serif"), 3));
    manager.paint(&p);
    QCOMPARE(p.font(), fontAfterFull);
}

QTEST_MAIN(TestShapePaint)
#include "tst_shapepaint.moc"
