// Fuzz entry of whole image files: any bytes as an image file (JPEG, PNG,
// TIFF, ...) opened through Exiv2 and the measurement-block reader, as the
// main window opens images. The shapes go into a measurement manager of a
// calibrated page, every value and label of each is computed, and they are
// hit-tested and painted offscreen. Whatever is read must survive writing
// and reading again, with the points its kind needs.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "measure/kvmeasurehost.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvshapefactory.h"
#include "measure/shapeinfo.h"
#include "tests/support/fuzzapplication.h"

namespace {
// The main window as the measurement core sees it: one current page at
// zoom 1, calibrated in micrometres with the resolution of the file.
class FuzzHost : public KvMeasureHost
{
public:
    double currentScale() const override { return 1.0; }
    double currentResolution() const override { return resolution; }
    int currentUnit() const override { return resolution > 0 ? 2 : 0; }
    DefaultProperty defaultProperty(int) const override { return DefaultProperty(); }
    QPointF viewOrigin() const override { return QPointF(320, 240); }
    double visibleImageWidth() const override { return 640; }
    bool askShapeText(QString*) override { return false; }
    bool editShapeInfo(ShapeInfo*) override { return false; }
    bool ctrlHeld() const override { return false; }

    double resolution = 0;
};

struct Setup
{
    Setup()
    {
        kvtest::ensureFuzzApplication("fuzz_imagefile");
        KvMeasureHost::setInstance(&host);
        path = dir.filePath(QStringLiteral("input"));
    }
    FuzzHost host;
    QTemporaryDir dir;
    QString path;
};

// Made once and kept to the end (the application outlives every input);
// only the scratch folder is removed at exit.
Setup& setup()
{
    static Setup* s = [] {
        auto* made = new Setup;
        std::atexit([] { setup().dir.remove(); });
        return made;
    }();
    return *s;
}

void exercise(KvShape* s, int row)
{
    s->setShownItems(s->supportedItems());
    fillShapeInfo(s, row);
    for (int item = 0; item <= 9; ++item) {
        s->labelLine(item, 0);
        s->labelLine(item, 2);
    }
    s->labelRect();
    s->handleRects();
    const QPointF c = s->center();
    s->hitTest(c);
    s->hitTest(s->point(0));
    s->labelHit(c);
    s->hitHandle(s->point(0));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& env = setup();
    {
        QFile f(env.path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        if (f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }

    double res = 0;
    int skipped = 0;
    bool refused = false;
    const QList<KvShape*> shapes = KvMeasureIo::instance().readFromFile(env.path, &res, &skipped, &refused);
    if (skipped < 0 || (refused && res != 0) || !(res >= 0))
        std::abort();
    for (const KvShape* s : shapes) {
        if (!s || s->pointCount() < KvShapeFactory::pointCount(s->type()))
            std::abort();
    }

    // What was read writes a block that reads back to as many shapes.
    QList<KvShape*> again;
    double res2 = -1;
    if (!KvMeasureIo::parseTagValue(KvMeasureIo::buildTagValue(shapes, res), &res2, &again)
        || again.size() != shapes.size() || res2 != res)
        std::abort();
    qDeleteAll(again);

    env.host.resolution = res;
    KvShape::setImageBounds(QSizeF(640, 480));
    KvMeasureManager manager;
    manager.setResolution(res);
    manager.setShapes(shapes); // owns them from here
    for (int i = 0; i < manager.shapeCount(); ++i)
        exercise(manager.shapeAt(i), i);
    manager.shapeInfos();

    QImage canvas(320, 240, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.setClipRect(canvas.rect());
        KvShape::setPaintOffset(QPointF(-160, -120));
        manager.paint(&painter);
        // Zoomed out, as a large image is shown.
        painter.scale(0.25, 0.25);
        KvShape::setPaintOffset(QPointF(0, 0));
        manager.paint(&painter);
    }
    KvShape::setPaintOffset(QPointF(0, 0));
    manager.mirrorHorizontal();
    manager.mirrorVertical();
    return 0;
}
