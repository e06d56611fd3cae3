// Saving the page image: FITS by suffix, else through the image library in
// layer mode (measurement block in the file) or burn mode (shapes drawn in).
#include "measure/kvwidget.h"

#include <QUndoStack>

#include "app/fitswriter.h"
#include "app/texthelpers.h"
#include "measure/kvviewhost.h"

#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"

namespace {
QString suffixOf(const QString& path)
{
    const int dot = path.lastIndexOf('.');
    return dot < 0 ? path : path.mid(dot + 1);
}
} // namespace

bool KvWidget::writeImageFile(const QImage& image, const QString& path) const
{
    return !image.isNull() && image.save(path, nullptr, 100);
}

bool KvWidget::saveImage(const QString& path, bool withLayer)
{
    if (path.isEmpty() || m_image.isNull())
        return false;

    if (suffixOf(path) == QLatin1String("fits")) {
        // The pixels as they are: no watermark, no shapes. The save dialog
        // has confirmed replacing an existing file.
        const QByteArray name = path.toUtf8();
        return FitsWriter::instance().writeFitsImage(name.constData(), m_image.width(), m_image.height(),
                                                     m_image.constBits(), 3, 8, true);
    }

    KvViewHost* host = KvViewHost::instance();
    const double resolution = host ? host->currentResolution() : 0.0;

    // The shown image stays as it is until the file is written: the
    // watermark and burned shapes go into copies.
    QImage burned = m_image.copy();
    KvMeasureIo& io = KvMeasureIo::instance();
    const QList<KvShape*> shapes = m_manager ? m_manager->shapes() : QList<KvShape*>();
    if (!withLayer)
        io.burnShapes(shapes, &burned);
    QImage out = burned.copy();
    io.drawWatermark(m_watermark, &out);

    if (!writeImageFile(out, path))
        return false;

    if (withLayer) {
        // Formats that carry the block must receive it, or the save failed
        // and the page keeps its changes.
        if (isImageSuffix(path) && (!shapes.isEmpty() || resolution > 0)) {
            if (!io.writeToFile(path, resolution, shapes))
                return false;
        }
        if (QUndoStack* stack = undoStack())
            stack->clear();
        return true;
    }

    // Burn mode: the page now shows what the file holds, without shapes.
    m_image = burned;
    if (m_manager)
        m_manager->clearAll();
    update();
    return true;
}
