#include "measure/kvpagesaver.h"

#include "base/fitswriter.h"
#include "base/texthelpers.h"
#include "measure/kvmeasurehost.h"
#include "measure/kvshape.h"

KvPageSaver::KvPageSaver(const QImage& image, const QList<KvShape*>& shapes, const QString& watermark,
                         double resolution, double scale)
    : m_image(image)
    , m_shapes(shapes)
    , m_watermark(watermark)
    , m_resolution(resolution)
    , m_scale(scale)
    , m_burned(image)
{
}

KvPageSaver::Format KvPageSaver::formatOf(const QString& path, Qt::CaseSensitivity cs)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? path : path.mid(dot + 1);
    return suffix.compare(QLatin1String("fits"), cs) == 0 ? Format::Fits : Format::Image;
}

KvMeasureIo::SaveResult KvPageSaver::save(const QString& path, Format format, Shapes shapes, bool overwriteFits)
{
    using Result = KvMeasureIo::SaveResult;
    m_burned = m_image;
    m_error.clear();
    if (path.isEmpty() || m_image.isNull())
        return Result::WriteFailed;

    if (format == Format::Fits) {
        // The pixels as they are: no watermark, no shapes.
        return FitsWriter::instance().writeImage(path, m_image, overwriteFits, &m_error) ? Result::Saved
                                                                                         : Result::WriteFailed;
    }

    KvMeasureIo& io = KvMeasureIo::instance();
    // Everything is measured and drawn for this page: its calibration, its
    // zoom for the labels, its image for the bounds the shapes are clipped to.
    const KvMeasureHost::PageScope scope(m_scale, m_resolution);
    const QSizeF bounds = KvShape::imageBounds();
    KvShape::setImageBounds(QSizeF(m_image.size()));
    if (shapes == Shapes::Burn) {
        m_burned = m_image.copy();
        io.burnShapes(m_shapes, &m_burned);
    }
    // The watermark lies over the burned shapes.
    QImage out = m_burned.copy();
    io.drawWatermark(m_watermark, &out);
    KvShape::setImageBounds(bounds);

    // Only formats that carry the block get it.
    const bool block = shapes != Shapes::Burn && isImageSuffix(path);
    const QList<KvShape*> kept = shapes == Shapes::Layer ? m_shapes : QList<KvShape*>();
    return io.saveImage(out, path, block, m_resolution, kept, &m_error);
}
