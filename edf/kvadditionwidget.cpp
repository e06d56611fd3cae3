/*
 * Shows a small copy of the live frame and turns a mouse drag into a choice of parent corner.
 * setImage() keeps a private copy of the frame, which paintEvent() scales to the widget. Press,
 * move and release change the cursor shape, and a move recomputes m_corner through cornerAt(). The
 * widget itself stays put: its owner learns of the choice from the two signals.
 */
#include "edf/kvadditionwidget.h"
#include "base/pixelhelpers.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

KvAdditionWidget::KvAdditionWidget(QWidget* parent, ePOS corner)
    : QWidget(parent)
    , m_corner(corner)
{
}

void KvAdditionWidget::setImage(const uchar* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return;
    if (QSize(width, height) != m_imageSize) {
        QImage fresh(width, height, QImage::Format_RGB888);
        if (fresh.isNull())
            return; // no memory for the inset: keep what it shows
        fresh.fill(QColor(171, 171, 171));
        m_image = fresh;
        // Recorded only once the new image exists, so after a failed allocation the size still
        // differs and the next frame tries again.
        m_imageSize = QSize(width, height);
    }
    // Camera rows and QImage rows are both padded to 4 bytes; copy row by
    // row all the same so that neither side is read or written past a row.
    const qsizetype frameStride = frameStride24(width);
    const qsizetype stride = m_image.bytesPerLine();
    const size_t row = size_t(qMin<qsizetype>(qsizetype(3) * width, qMin(stride, frameStride)));
    uchar* bits = m_image.bits();
    for (int y = 0; y < height; ++y)
        std::memcpy(bits + y * stride, data + y * frameStride, row);
    update();
}

ePOS KvAdditionWidget::cornerAt(const QPoint& p, QRect* rect) const
{
    const QWidget* parent = parentWidget();
    if (rect)
        *rect = QRect();
    if (!parent)
        return ePosNone;
    const int w = width(), h = height();
    const int W = parent->width(), H = parent->height();
    // All four rectangles have the inset's size; where they overlap in a small parent, the first
    // match wins. A 300 x 200 inset in an 800 x 600 parent gives x 500..799, y 0..199 for the top
    // right.
    const struct { ePOS pos; QRect r; } candidates[] = {
        { ePosBottomLeft, QRect(QPoint(0, H - h), QPoint(w - 1, H - 1)) },
        { ePosTopLeft, QRect(QPoint(0, 0), QPoint(w - 1, h - 1)) },
        { ePosTopRight, QRect(QPoint(W - w, 0), QPoint(W - 1, h - 1)) },
        { ePosBottomRight, QRect(QPoint(W - w, H - h), QPoint(W - 1, H - 1)) },
    };
    for (const auto& c : candidates) {
        if (c.r.contains(p)) {
            if (rect)
                *rect = c.r;
            return c.pos;
        }
    }
    return ePosNone;
}

void KvAdditionWidget::enterEvent(QEvent* event)
{
    setCursor(Qt::OpenHandCursor);
    QWidget::enterEvent(event);
}

void KvAdditionWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void KvAdditionWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* parent = parentWidget();
    if (!parent || event->buttons() == Qt::NoButton)
        return;
    // While a button is held, moves outside the inset arrive here too, so the local position may
    // be negative or beyond its size.
    const QPoint p = mapToParent(event->localPos().toPoint());
    QRect rect;
    m_corner = cornerAt(p, &rect);
    if (m_corner != ePosNone)
        emit regionWillChange(rect);
}

void KvAdditionWidget::mouseReleaseEvent(QMouseEvent* event)
{
    setCursor(Qt::OpenHandCursor);
    event->accept();
    // A press and release with no move in between reports m_corner as it stood before.
    if (m_corner != ePosNone)
        emit regionDidChange(m_corner);
}

void KvAdditionWidget::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, width(), height()), m_image, m_image.rect());
}

#include "moc_kvadditionwidget.cpp"
