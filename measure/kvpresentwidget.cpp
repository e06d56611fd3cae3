/*
 * Holds the picture a page shows and takes in new pixels, either as whole images or as camera
 * frames copied into the existing buffer. setImage or resetImage must set the size first, because
 * frames of any other size are dropped. A live widget also owns the white balance and exposure
 * rectangles and passes its image size and zoom on to KvWidgetState; a widget that is not live
 * skips all of that. Changes to pixels, zoom or rectangles end in update() to request a repaint.
 */
#include "measure/kvpresentwidget.h"
#include "base/pixelhelpers.h"

#include <QtGlobal>
#include <cstring>

#include "base/frameconvert.h"
#include "base/texttable.h"
#include "measure/kvauxrect.h"
#include "measure/kvwidgetstate.h"

KvPresentWidget::KvPresentWidget(bool live, QWidget* parent)
    : KvWidget(parent)
    , m_live(live)
{
    if (!m_live)
        return;
    m_wbRect = new KvAuxRect(textById("ids_whitebalance"), Qt::red, eAuxRectWhiteBalance, this);
    m_aeRect = new KvAuxRect(textById("ids_autoe"), Qt::green, eAuxRectExposure, this);
    for (KvAuxRect* r : { m_wbRect, m_aeRect }) {
        connect(r, &KvAuxRect::sizeChanged, this, &KvPresentWidget::auxRectChanged);
        connect(r, &KvAuxRect::sizeChangedFini, this, &KvPresentWidget::auxRectChangedFini);
    }
}

KvPresentWidget::~KvPresentWidget()
{
    // The active pointer may refer to one of the two rectangles, so it is cleared before they are
    // deleted.
    m_activeRect = nullptr;
    delete m_wbRect;
    delete m_aeRect;
}

void KvPresentWidget::setImage(const QImage& image)
{
    // The canvas is rebuilt only when the size changes; a picture of the same size just replaces
    // the pixels.
    if (image.size() != m_imageSize) {
        createImage(image.size());
        if (m_live)
            KvWidgetState::setLiveImageSize(m_imageSize);
    }
    // Frames, FITS saving and burning in all read RGB888 rows.
    m_image = image.format() == QImage::Format_RGB888 ? image.copy()
                                                      : image.convertToFormat(QImage::Format_RGB888);
    if (m_image.isNull() && !image.isNull()) {
        // No memory for the copy: the canvas stays empty.
        createImage(QSize(0, 0));
        if (m_live)
            KvWidgetState::setLiveImageSize(m_imageSize);
    }
    update();
}

void KvPresentWidget::resetImage(int width, int height)
{
    createImage(QSize(width, height));
    if (m_live)
        KvWidgetState::setLiveImageSize(m_imageSize);
}

void KvPresentWidget::updateFrame(const uchar* data, int width, int height)
{
    // The copy below trusts width and height for its byte counts, so they must equal the size of
    // the canvas.
    if (!data || m_image.isNull() || width != m_imageSize.width() || height != m_imageSize.height())
        return;
    // The camera's rows: 24 bits a pixel, padded to a multiple of 4 bytes.
    const qsizetype frameStride = frameStride24(width);
    const qsizetype stride = m_image.bytesPerLine();
    uchar* bits = m_image.bits();
    // Equal strides allow one block copy, padding included. A row 5 pixels wide has 15 bytes of
    // colour and takes 16.
    if (stride == frameStride) {
        std::memcpy(bits, data, size_t(stride) * size_t(height));
    } else {
        // The shorter stride limits each copy, so neither the source row nor the target row is
        // overrun.
        const size_t row = size_t(qMin(stride, frameStride));
        for (int y = 0; y < height; ++y)
            std::memcpy(bits + y * stride, data + y * frameStride, row);
    }
    update();
}

void KvPresentWidget::updateRawFrame(const uchar* raw, int width, int height)
{
    if (!raw || m_image.isNull() || width != m_imageSize.width() || height != m_imageSize.height())
        return;
    // Converts straight into the canvas buffer, using the image's own stride for the target rows.
    flipSwapCopy24(raw, width, height, m_image.bits(), m_image.bytesPerLine());
    update();
}

void KvPresentWidget::setScale(double s)
{
    // Written as !(s > 0) so that NaN is refused along with zero and negative values. A change
    // from 1.0 to 1.0000005 is within the tolerance and causes no repaint.
    if (!(s > 0) || qAbs(s - m_scale) <= 1e-6)
        return;
    m_scale = s;
    if (m_live)
        KvWidgetState::setLiveZoom(s);
    update();
}

KvAuxRect* KvPresentWidget::auxRect(eAuxRectType type) const
{
    if (type == eAuxRectWhiteBalance)
        return m_wbRect;
    if (type == eAuxRectExposure)
        return m_aeRect;
    return nullptr;
}

void KvPresentWidget::setAuxRectVisible(eAuxRectType type, bool hidden)
{
    if (!m_live)
        return;
    if (KvAuxRect* r = auxRect(type)) {
        // The flag is the hidden state: true hides the rectangle and false shows it.
        r->setHidden(hidden);
        // A hidden rectangle must not stay active, but during a drag the pointer is kept.
        if (hidden && m_activeRect == r && !m_dragging)
            m_activeRect = nullptr;
    }
    update();
}

void KvPresentWidget::setAuxRect(eAuxRectType type, const QRect& rect)
{
    if (!m_live)
        return;
    if (KvAuxRect* r = auxRect(type))
        r->setRect(rect);
    update();
}

QRgb KvPresentWidget::pixelAt(int x, int y) const
{
    // Black is also the answer outside the picture, so callers cannot tell it from a black pixel.
    if (m_image.isNull() || !m_image.valid(x, y))
        return qRgb(0, 0, 0);
    return m_image.pixel(x, y);
}

#include "moc_kvpresentwidget.cpp"
