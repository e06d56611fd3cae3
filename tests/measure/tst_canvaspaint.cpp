// The live and image canvases paint only the shapes in the exposed area and
// keep label layouts between repaints: the picture equals a full paint
// pixel for pixel, and every edit, selection, zoom, scroll, calibration or
// label change shows at the next repaint.
#include <QtTest>

#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>

#include <memory>

#include "tests/support/canvaspaint.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvscalebar.h"
#include "measure/kvshape.h"
#include "measure/kvvideoview.h"
#include "measure/shapeinfo.h"
#include "support_measurehost.h"
#include "tests/support/kvtestwait.h"

namespace {
constexpr int kImageW = 2400, kImageH = 1800;

enum class Edit {
    Nudge,
    Undo,
    MouseDrag,
    LabelOffset,
    ShownItems,
    Calibration,
    Unit,
    Zoom,
    Scroll,
    Select,
    Hide,
    PenWidth,
    PenColour,
    Text,
    ScaleBarLength,
    Mirror,
    Delete,
    Watermark,
    AuxRect,
    MovedIntoView,
    LabelIntoView,
    LabelLinesIntoView,
};

QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uchar(x * 3);
            row[3 * x + 1] = uchar(y * 5);
            row[3 * x + 2] = uchar((x ^ y) & 0x7f);
        }
    }
    return img;
}

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// One page with shapes all over its image and a few at the view's centre
// that the edits act on.
struct Page
{
    std::unique_ptr<KvView> page;
    KvPresentWidget* canvas = nullptr;
    KvMeasureManager* manager = nullptr;
    KvShape* line = nullptr;
    KvShape* circle = nullptr;
    KvShape* text = nullptr;
    KvShape* bar = nullptr;
    KvShape* below = nullptr; // a rectangle just below the view, not drawn

    explicit Page(bool live)
    {
        if (live) {
            auto* v = new KvVideoView;
            page.reset(v);
            canvas = v->canvas();
        } else {
            auto* v = new KvImageView(false);
            page.reset(v);
            canvas = v->canvas();
        }
        page->resize(660, 500);
        page->setImage(pattern(kImageW, kImageH));
        manager = page->measureManager();
        QList<KvShape*> shapes = kvtest::spreadShapes(QSizeF(kImageW, kImageH), 160, 11);
        QRandomGenerator rng(3);
        // Around the image's centre pixel (1199, 899), where the view is.
        line = kvtest::makeShape(eShapeArbLine, QRectF(), 0, &rng);
        line->setPoint(0, QPointF(1080, 860));
        line->setPoint(1, QPointF(1220, 900));
        circle = kvtest::makeShape(eShapeCircle, QRectF(1230, 880, 40, 40), 2, &rng);
        text = kvtest::makeShape(eShapeText, QRectF(1050, 930, 120, 40), 0, &rng);
        text->setPoint(0, QPointF(1050, 930));
        text->setPoint(1, QPointF(1190, 975));
        bar = kvtest::makeShape(eShapeScaleBar, QRectF(1150, 980, 100, 10), 1, &rng);
        // The line first: a press on it finds it before any shape across.
        shapes.prepend(line);
        shapes << circle << text << bar;
        manager->setShapes(shapes);
        manager->setCurrentShape(line);
        if (live) {
            page->setAuxRect(eAuxRectWhiteBalance, QRect(1000, 700, 200, 150));
            page->setAuxRectVisible(eAuxRectWhiteBalance, false);
        }
        page->setWatermark(QStringLiteral("Sample 7"));
        page->show();
    }

    // Once the page is shown at its size: a rectangle three label lines
    // below the view's bottom edge; its two label lines (length and width)
    // stay out of the view, all four reach in.
    void addBelow()
    {
        const double bottom = canvas->mapToImage(QPointF(0, canvas->height())).y();
        canvas->grab(); // label fonts at the page's zoom
        const double lh = line->labelLineRect(QStringLiteral(" "), 0).height();
        below = KvMeasureManager::createShape(eShapeRect);
        below->setShownItems(eLabelLengthWidth);
        below->setPoint(0, QPointF(1150, bottom + 3 * lh));
        below->setPoint(1, QPointF(1260, bottom + 3 * lh + 50));
        manager->insertShape(below, -1);
        manager->setCurrentShape(line);
    }

    // Image point to canvas point at the canvas's zoom and scroll.
    QPoint toCanvas(const QPointF& p) const
    {
        const QPointF c((canvas->width() - 1) / 2, (canvas->height() - 1) / 2);
        return (c + (p - canvas->viewOrigin()) * canvas->scale()).toPoint();
    }
};
} // namespace

class TestCanvasPaint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void culledPaintEqualsFull_data();
    void culledPaintEqualsFull();
    void changeShowsAtOnce_data();
    void changeShowsAtOnce();

private:
    std::unique_ptr<TestMeasureHost> m_host;
};

void TestCanvasPaint::init()
{
    installEnglishTexts();
    m_host.reset(new TestMeasureHost);
    m_host->resolution = 0;
    m_host->unit = 2;
    KvPaintMemo::setEnabled(true);
}

void TestCanvasPaint::cleanup()
{
    KvPaintMemo::setEnabled(true);
    m_host.reset();
}

void TestCanvasPaint::culledPaintEqualsFull_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QRect>("exposed");
    for (bool live : {true, false}) {
        const char* kind = live ? "live" : "image";
        QTest::addRow("%s, full zoom", kind) << live << 1.0 << QPoint(0, 0) << QRect();
        QTest::addRow("%s, zoom 3 at the right edge", kind) << live << 3.0 << QPoint(1150, -300) << QRect();
        QTest::addRow("%s, zoomed out", kind) << live << 0.25 << QPoint(0, 0) << QRect();
        QTest::addRow("%s, a strip exposed", kind) << live << 1.0 << QPoint(-400, 120) << QRect(300, 0, 40, 480);
        QTest::addRow("%s, a corner exposed at zoom 0.5", kind)
            << live << 0.5 << QPoint(700, 500) << QRect(0, 0, 120, 90);
    }
}

// Shapes inside, outside and across the exposed area, labels shown,
// handles and label boxes of the selected ones, the camera rectangle and
// the watermark: the canvas's own paint, with layouts kept from the paint
// before, equals a full paint.
void TestCanvasPaint::culledPaintEqualsFull()
{
    QFETCH(bool, live);
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    QFETCH(QRect, exposed);
    m_host->resolution = 1800;
    Page p(live);
    QVERIFY(QTest::qWaitForWindowExposed(p.page.get(), kvtest::kWaitMs));
    p.page->setScale(zoom);
    m_host->scale = zoom;
    p.page->setHorizontalOffset(scroll.x());
    p.page->setVerticalOffset(scroll.y());
    p.canvas->grab(); // layouts kept from here on
    const kvtest::TwoPaints two = kvtest::paintBothWays(p.canvas, exposed);
    QCOMPARE(two.kept, two.full);
    QVERIFY(!two.kept.isNull());
}

void TestCanvasPaint::changeShowsAtOnce_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("edit");
    const struct
    {
        const char* name;
        Edit edit;
    } rows[] = {
        {"nudge with the keys", Edit::Nudge},
        {"undo of a nudge", Edit::Undo},
        {"end handle dragged with the mouse", Edit::MouseDrag},
        {"label dragged", Edit::LabelOffset},
        {"label items from the table", Edit::ShownItems},
        {"calibration chosen", Edit::Calibration},
        {"unit changed", Edit::Unit},
        {"zoom", Edit::Zoom},
        {"scroll", Edit::Scroll},
        {"another shape selected", Edit::Select},
        {"shape hidden", Edit::Hide},
        {"pen width", Edit::PenWidth},
        {"pen colour", Edit::PenColour},
        {"text edited", Edit::Text},
        {"scale bar length", Edit::ScaleBarLength},
        {"camera flip", Edit::Mirror},
        {"shape deleted", Edit::Delete},
        {"watermark", Edit::Watermark},
        {"camera rectangle moved", Edit::AuxRect},
        {"shape moved into view", Edit::MovedIntoView},
        {"label moved into view", Edit::LabelIntoView},
        {"label lines shown up into view", Edit::LabelLinesIntoView},
    };
    for (bool live : {true, false}) {
        for (const auto& r : rows) {
            if (r.edit == Edit::AuxRect && !live)
                continue;
            QTest::addRow("%s, %s", live ? "live" : "image", r.name) << live << int(r.edit);
        }
    }
}

// After a paint that kept the layouts, one change: the next paint shows it
// (it differs from the paint before) and equals a full paint.
void TestCanvasPaint::changeShowsAtOnce()
{
    QFETCH(bool, live);
    QFETCH(int, edit);
    m_host->resolution = 2500;
    Page p(live);
    QVERIFY(QTest::qWaitForWindowExposed(p.page.get(), kvtest::kWaitMs));
    p.addBelow();
    p.canvas->grab();
    {
        // As the canvas paints.
        QImage probe(p.canvas->size(), QImage::Format_RGB32);
        QPainter painter(&probe);
        painter.translate((p.canvas->width() - 1) / 2, (p.canvas->height() - 1) / 2);
        painter.translate(-QPointF(p.canvas->scrollPosition()));
        KvShape::setPaintOffset(-QPointF(p.canvas->imageOffset()));
        const QRectF area = KvShape::shownArea(&painter);
        QVERIFY(area.intersects(p.line->paintBounds()));
        QVERIFY(!area.intersects(p.below->paintBounds()));
    }
    const QImage before = p.canvas->grab().toImage();
    QImage shown = before; // what the change must alter

    switch (Edit(edit)) {
    case Edit::Nudge:
        p.manager->nudgeSelected(eNudgeRight, 9);
        break;
    case Edit::Undo:
        p.manager->nudgeSelected(eNudgeDown, 9);
        p.canvas->grab();
        shown = p.canvas->grab().toImage();
        p.manager->undoStack()->undo();
        QCOMPARE(p.canvas->grab().toImage(), before);
        break;
    case Edit::MouseDrag: {
        // The end handle of the selected line, where the last paint put it.
        const QPoint from = p.toCanvas(p.line->point(1));
        QVERIFY(p.line->hitHandle(p.canvas->mapToImage(QPointF(from))));
        const QPointF start = p.line->point(1);
        sendMouse(p.canvas, QEvent::MouseMove, from, Qt::NoButton);
        sendMouse(p.canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step) {
            sendMouse(p.canvas, QEvent::MouseMove, from + QPoint(9 * step, 5 * step), Qt::LeftButton);
            // Mid-drag each step shows as well.
            const kvtest::TwoPaints during = kvtest::paintBothWays(p.canvas);
            QCOMPARE(during.kept, during.full);
        }
        sendMouse(p.canvas, QEvent::MouseButtonRelease, from + QPoint(36, 20), Qt::NoButton);
        QCOMPARE(p.line->point(1), start + QPointF(36, 20));
        break;
    }
    case Edit::LabelOffset:
        p.manager->setLabelOffset(p.line, p.line->labelOffset() + QPointF(14, -9));
        break;
    case Edit::ShownItems: {
        ShapeInfo info = fillShapeInfo(p.circle, p.manager->indexOf(p.circle));
        info.labelShown = eLabelArea;
        p.manager->applyShapeInfo(info);
        break;
    }
    case Edit::Calibration:
        m_host->resolution = 900;
        p.manager->refresh();
        break;
    case Edit::Unit:
        m_host->unit = 3;
        p.manager->refresh();
        break;
    case Edit::Zoom:
        p.page->setScale(1.5);
        m_host->scale = 1.5;
        break;
    case Edit::Scroll:
        p.page->setHorizontalOffset(45);
        break;
    case Edit::Select:
        p.manager->setCurrentShape(p.circle);
        break;
    case Edit::Hide:
        p.manager->setShapeVisible(p.line, false);
        break;
    case Edit::PenWidth:
        p.manager->setShapeWidth(p.line, 5);
        break;
    case Edit::PenColour:
        p.manager->setShapeColor(p.line, QColor(Qt::cyan));
        break;
    case Edit::Text:
        p.manager->setShapeText(p.text, QStringLiteral("Another"));
        break;
    case Edit::ScaleBarLength:
        QVERIFY(KvMeasureManager::setScaleBarLength(p.bar, 170));
        p.manager->refresh();
        break;
    case Edit::Mirror:
        p.manager->mirrorHorizontal();
        break;
    case Edit::Delete:
        p.manager->deleteSelected();
        break;
    case Edit::Watermark:
        // It stands at the image's bottom right corner.
        p.page->setHorizontalOffset(kImageW / 2 - 200);
        p.page->setVerticalOffset(kImageH / 2 - 150);
        p.canvas->grab();
        shown = p.canvas->grab().toImage();
        p.page->setWatermark(QStringLiteral("Other"));
        break;
    case Edit::AuxRect:
        p.page->setAuxRect(eAuxRectWhiteBalance, QRect(1020, 690, 180, 150));
        break;
    case Edit::MovedIntoView: {
        QList<QPointF> pts = p.below->points();
        for (QPointF& q : pts)
            q -= QPointF(0, 160);
        p.manager->setShapePoints(p.below, pts);
        break;
    }
    case Edit::LabelIntoView:
        p.manager->setLabelOffset(p.below, QPointF(-30, -100));
        break;
    case Edit::LabelLinesIntoView: {
        ShapeInfo info = fillShapeInfo(p.below, p.manager->indexOf(p.below));
        info.labelShown = p.below->supportedItems();
        p.manager->applyShapeInfo(info);
        p.manager->setCurrentShape(p.line);
        break;
    }
    }

    const kvtest::TwoPaints after = kvtest::paintBothWays(p.canvas);
    QVERIFY(after.kept != shown);
    QCOMPARE(after.kept, after.full);
}

QTEST_MAIN(TestCanvasPaint)
#include "tst_canvaspaint.moc"
