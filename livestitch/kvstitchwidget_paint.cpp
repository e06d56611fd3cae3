// Painting and mouse input of the stitch canvas.
#include "livestitch/kvstitchwidget.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cfloat>

#include "base/texttable.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvviewgeometry.h"

QBrush KvStitchWidget::checkerBrush()
{
    // Two grey squares on one diagonal and two white ones on the other, so the 256 pixel tile
    // repeats without a seam. The pattern scales with the painter: at scale 0.25 a 128 pixel
    // square covers 32 on screen.
    QImage tile(256, 256, QImage::Format_RGB888);
    tile.fill(QColor(255, 255, 255));
    QPainter p(&tile);
    p.fillRect(0, 0, 128, 128, QColor(204, 204, 204));
    p.fillRect(128, 128, 128, 128, QColor(204, 204, 204));
    p.end();
    return QBrush(tile);
}

void KvStitchWidget::drawPart(QPainter* painter, const QRect& target, const QImage& image)
{
    painter->drawImage(QRectF(target.left(), target.top(), target.width(), target.height()), image);
}

void KvStitchWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    painter.fillRect(area, QColor(171, 171, 171));
    painter.setClipRect(area);
    // Everything is anchored to the widget centre, whatever part is redrawn.
    const QPoint centre = KvViewGeometry::widgetCentre(size());

    if (m_active) {
        if (!m_viewImage.isNull()) {
            painter.save();
            painter.translate(centre);
            QRect r = m_viewImage.rect();
            // No scaling here, as the view was fetched in screen pixels. Its middle pixel goes to
            // the widget centre: a width of 800 has centre 399 and so starts at -399.
            r.moveTopLeft(-r.center());
            drawPart(&painter, r, m_viewImage);
            painter.restore();
        }
        if (!m_liveFrame.isNull() && m_viewport.isValid())
            paintLiveFrame(&painter);
    } else {
        painter.save();
        painter.translate(centre);
        painter.scale(m_scale, m_scale);
        // m_scroll counts mosaic pixels from the mosaic's middle, so at (0, 0) the pixel at
        // m_imageOffset lies on the widget centre.
        painter.translate(-QPointF(m_scroll));
        if (!m_image.isNull()) {
            painter.drawImage(QPoint(-m_imageOffset.x(), -m_imageOffset.y()), m_image);
            if (!m_uncovered.isEmpty()) {
                // The checkerboard is for the screen only.
                const QRegion shown = m_uncovered.translated(-m_imageOffset);
                // The clip lets one fill of the bounding rectangle reach just the uncovered parts.
                // The restore below lifts it again, so shapes may be drawn over them.
                painter.setClipRegion(shown, Qt::IntersectClip);
                painter.fillRect(shown.boundingRect(), checkerBrush());
            }
        }
        painter.restore();
    }

    // The same transform serves both modes, so shapes sit in mosaic coordinates even over the live
    // view, which was drawn unscaled.
    painter.save();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-QPointF(m_scroll));
    const QPoint origin = -m_imageOffset;
    setPaintOffset(QPointF(origin));
    // An empty mosaic sets no clip, since an empty rectangle would hide everything the manager
    // paints.
    if (m_imageSize.width() > 0 && m_imageSize.height() > 0)
        painter.setClipRect(QRect(origin, m_imageSize), Qt::IntersectClip);
    managerPaint(&painter);
    painter.restore();
}

void KvStitchWidget::paintLiveFrame(QPainter* painter)
{
    painter->save();
    painter->translate(KvViewGeometry::widgetCentre(size()));
    painter->scale(m_scale, m_scale);
    const QPoint vc((m_viewport.left() + m_viewport.right()) / 2, (m_viewport.top() + m_viewport.bottom()) / 2);
    // Moves to the frame's centre as seen from the viewport's centre. With a viewport from 1000 to
    // 1799 and a frame 400 wide at 1200, the centres are 1399 and 1400, so the frame is drawn one
    // mosaic pixel right of the middle.
    painter->translate(m_framePos.x() + m_frameSize.width() / 2 - vc.x(),
                       m_framePos.y() + m_frameSize.height() / 2 - vc.y());

    QRect frame = m_liveFrame.rect();
    frame.moveTopLeft(-frame.center());
    drawPart(painter, frame, m_liveFrame);

    painter->setPen(QPen(m_frameColor, 6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // Half the pen's width is 3, so moving the outline out by 3 keeps the stroke beside the
    // picture instead of over its edge.
    painter->drawRect(frame.adjusted(-3, -3, 3, 3));

    if (m_sharpness > FLT_EPSILON) {
        const QColor grey(98, 98, 98);
        painter->setPen(QPen(grey, 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const int x1 = frame.left() - 2, x2 = frame.right() + 2;
        const int y1 = frame.top() - 35, y2 = frame.top() - 12;
        painter->drawRect(QRect(QPoint(x1, y1), QPoint(x2, y2)));
        painter->setBrush(QBrush(grey, Qt::SolidPattern));
        // The cap at 1 keeps the filling inside the outline. A frame 640 wide gives a bar of 644,
        // of which a sharpness of 0.5 fills 322.
        const int filled = int((x2 - x1 + 1) * double(qMin(m_sharpness, 1.0f)));
        painter->drawRect(QRect(x1, y1, filled, y2 - y1 + 1));
    }

    if (growing && m_scale > 0) {
        painter->setPen(QColor(QStringLiteral("red")));
        QFont font = m_noticeFont;
        // Dividing by the scale cancels the painter's own, so the notice keeps its size on screen:
        // at scale 0.25 the font is set to 80 points.
        font.setPointSizeF(20.0 / m_scale);
        painter->setFont(font);
        const int fh = QFontMetrics(font).height();
        painter->drawText(QRect(frame.left() + 10, frame.bottom() - fh - 9, frame.width() - 20, fh),
                          textById("ids_stitchexpand"));
    }
    painter->restore();
}

QPointF KvStitchWidget::eventPoint(QMouseEvent* event) const
{
    return mapToImage(QPointF(event->localPos().toPoint()));
}

void KvStitchWidget::mousePressEvent(QMouseEvent* event)
{
    // The manager goes first; QWidget's handler then ignores the event, which lets it travel on to
    // the parent. Move and release work alike.
    managerPress(event, eventPoint(event));
    QWidget::mousePressEvent(event);
}

void KvStitchWidget::mouseMoveEvent(QMouseEvent* event)
{
    managerMove(event, eventPoint(event));
    QWidget::mouseMoveEvent(event);
}

void KvStitchWidget::mouseReleaseEvent(QMouseEvent* event)
{
    managerRelease(event, eventPoint(event));
    QWidget::mouseReleaseEvent(event);
}

void KvStitchWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click the manager uses must not switch track mode as well.
    if (m_manager && m_manager->onMouseDoubleClick(event, eventPoint(event)))
        return;
    // Following the live frame means nothing once stitching has ended: the
    // finished mosaic keeps its scroll bars.
    if (!m_active)
        return;
    m_track = !m_track;
    // Makes the next report fetch the view even if it brings no update. With tracking off,
    // m_scroll keeps its last followed position, so the view stays there until a bar moves it.
    m_needsRefresh = true;
    emit trackModeChanged(m_track);
}

void KvStitchWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The fetched view was cut for the old widget size and is replaced with the next report; a
    // finished mosaic is drawn from the whole image and needs no fetch.
    if (m_active)
        m_needsRefresh = true;
}
