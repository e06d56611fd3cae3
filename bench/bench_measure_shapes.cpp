// 1000 measurement shapes of every drawable kind spread over a stitched
// mosaic of 15000 x 12000 pixels, many of them spanning most of it: one
// repaint of the canvas (whole mosaic in view, and at full zoom), one
// hit-test of a press against every shape, and the first hit-test after
// every shape changed (hit areas rebuilt).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <memory>

#include "measure/kvmeasuremanager.h"
#include "measure/kvshapefactory.h"
#include "measure/kvscalebar.h"
#include "measure/kvshape.h"

namespace {
constexpr double kWidth = 15000;
constexpr double kHeight = 12000;
constexpr int kShapes = 1000;

const int kTypes[] = {eShapeRect,         eShapeEllipse,      eShapePolygon,      eShapeHLine,     eShapeVLine,
                      eShapeArbLine,      eShapeArrow,        eShapePoint,        eShapeAngle,     eShape4PtAngle,
                      eShapeParallel,     eShapeTwoParallels, eShapeVertical,     eShape4PtVertical, eShapeCircle,
                      eShape2PtCircle,    eShape3PtCircle,    eShapeCurve,        eShapeAnnulus,   eShapeTwoCircles,
                      eShape3PtTwoCircles, eShapeArc,         eShapeText,         eShapeScaleBar};

int pointsOf(int type)
{
    switch (type) {
    case eShapePolygon: return 7;
    case eShapeCurve: return 40;
    default: return KvShapeFactory::pointCount(type);
    }
}

// Every third shape spans most of the mosaic; the others are a few hundred
// pixels across.
std::unique_ptr<KvMeasureManager> makeShapes()
{
    KvShape::setImageBounds(QSizeF(kWidth, kHeight));
    auto manager = std::make_unique<KvMeasureManager>();
    QRandomGenerator rng(1234);
    QList<KvShape*> list;
    for (int i = 0; i < kShapes; ++i) {
        const int type = kTypes[i % int(sizeof(kTypes) / sizeof(kTypes[0]))];
        KvShape* s = KvMeasureManager::createShape(type);
        const double spread = (i % 3 == 0) ? kWidth * 0.9 : 400;
        const QPointF origin(rng.bounded(kWidth - spread), rng.bounded(kHeight - std::min(spread, kHeight - 1)));
        for (int k = 0; k < pointsOf(type); ++k) {
            const QPointF p = origin + QPointF(rng.bounded(spread), rng.bounded(std::min(spread, kHeight * 0.9)));
            s->setPoint(k, p);
        }
        if (type == eShapeScaleBar)
            KvMeasureManager::setScaleBarLength(s, spread);
        if (type == eShapeText)
            s->setText(QStringLiteral("Sample %1").arg(i));
        s->setShownItems(s->supportedItems());
        s->setSelected(false);
        list << s;
    }
    manager->setShapes(list);
    return manager;
}

// As the canvas paints: the view centred on image point centre at the
// zoom, clipped to the mosaic.
void repaint(KvMeasureManager* manager, QImage* target, double zoom, const QPointF& centre)
{
    QPainter painter(target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target->width() / 2.0, target->height() / 2.0);
    painter.scale(zoom, zoom);
    painter.translate(-centre);
    painter.setClipRect(QRectF(0, 0, kWidth, kHeight));
    KvShape::setPaintOffset(QPointF(0, 0));
    manager->paint(&painter);
}

void BM_RepaintWholeMosaic(benchmark::State& state)
{
    auto manager = makeShapes();
    QImage target(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        target.fill(Qt::gray);
        repaint(manager.get(), &target, 1000.0 / kHeight, QPointF(kWidth / 2, kHeight / 2));
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_RepaintFullZoom(benchmark::State& state)
{
    auto manager = makeShapes();
    QImage target(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        target.fill(Qt::gray);
        repaint(manager.get(), &target, 1.0, QPointF(kWidth / 2, kHeight / 2));
        benchmark::DoNotOptimize(target.constBits());
    }
}

// A press or a mouse move: the shape under the point, every shape tested.
void BM_HitTestAllShapes(benchmark::State& state)
{
    auto manager = makeShapes();
    QRandomGenerator rng(99);
    for (KvShape* s : manager->shapes())
        s->hitTest(QPointF(-100, -100)); // build the hit areas once
    for (auto _ : state) {
        const QPointF p(rng.bounded(kWidth), rng.bounded(kHeight));
        benchmark::DoNotOptimize(manager->shapeUnder(p));
    }
}

// The first test after an edit of every shape (a move of all, a reopen):
// each hit area is built anew.
void BM_FirstHitTestAfterChange(benchmark::State& state)
{
    auto manager = makeShapes();
    QRandomGenerator rng(7);
    for (auto _ : state) {
        for (KvShape* s : manager->shapes())
            s->setDirty();
        const QPointF p(rng.bounded(kWidth), rng.bounded(kHeight));
        benchmark::DoNotOptimize(manager->shapeUnder(p));
    }
}
} // namespace

BENCHMARK(BM_RepaintWholeMosaic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFullZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTestAllShapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstHitTestAfterChange)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
