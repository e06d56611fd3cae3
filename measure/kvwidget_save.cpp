// Saving the page image: FITS by suffix, else through the image library in
// layer mode (measurement block in the file) or burn mode (shapes drawn in).
#include "measure/kvwidget.h"

#include <QUndoStack>

#include "app/base/fitswriter.h"
#include "app/base/texthelpers.h"
#include "app/base/texttable.h"
#include "measure/kvmeasurehost.h"
#include "measure/kvshape.h"

#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"

namespace {
QString suffixOf(const QString& path)
{
    const int dot = path.lastIndexOf('.');
    return dot < 0 ? path : path.mid(dot + 1);
}
} // namespace


bool KvWidget::saveImage(const QString& path, bool withLayer)
{
    m_lastSave = KvMeasureIo::SaveResult::WriteFailed;
    if (path.isEmpty() || m_image.isNull())
        return false;

    if (suffixOf(path) == QLatin1String("fits")) {
        // The pixels as they are: no watermark, no shapes. The save dialog
        // has confirmed replacing an existing file.
        const QByteArray name = path.toUtf8();
        if (!FitsWriter::instance().writeFitsImage(name.constData(), m_image.width(), m_image.height(),
                                                   m_image.constBits(), 3, 8, true))
            return false;
        // The page is saved: what the file cannot hold is not asked about
        // again when the page closes.
        if (QUndoStack* stack = undoStack())
            stack->clear();
        m_lastSave = KvMeasureIo::SaveResult::Saved;
        return true;
    }

    // Everything is measured and drawn for this page, whichever page the
    // window shows: its calibration, its zoom for the labels, its image for
    // the bounds the shapes are clipped to.
    const double resolution = m_manager ? m_manager->resolution() : 0.0;
    const KvMeasureHost::PageScope scope(m_scale, resolution);
    const QSizeF bounds = KvShape::imageBounds();
    KvShape::setImageBounds(QSizeF(m_image.size()));

    // The shown image stays as it is until the file is written: the
    // watermark and burned shapes go into copies.
    QImage burned = m_image.copy();
    KvMeasureIo& io = KvMeasureIo::instance();
    const QList<KvShape*> shapes = m_manager ? m_manager->shapes() : QList<KvShape*>();
    if (!withLayer)
        io.burnShapes(shapes, &burned);
    QImage out = burned.copy();
    io.drawWatermark(m_watermark, &out);
    KvShape::setImageBounds(bounds);

    // Formats that carry the block must receive it whole, or the save
    // failed and the page keeps its changes.
    const bool block = withLayer && isImageSuffix(path);
    m_lastSave = io.saveImage(out, path, block, resolution, shapes);
    if (m_lastSave != KvMeasureIo::SaveResult::Saved)
        return false;

    if (withLayer) {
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

QString KvWidget::saveFailureText(const QString& path) const
{
    const char* id = m_lastSave == KvMeasureIo::SaveResult::BlockTooLarge ? "ids_savemeasuretoolarge"
                                                                          : "ids_savefilefail2";
    return textWithPath(id, path);
}
