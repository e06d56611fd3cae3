// Mouse routing and painting of the presentation canvas.
#include "measure/kvpresentwidget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "measure/kvauxrect.h"
#include "measure/kvviewgeometry.h"

namespace {
// Opposite edges and corners share a cursor because they resize along the same line; Outside
// leaves the switch and gets the arrow.
Qt::CursorShape cursorForRegion(KvAuxRect::Region region)
{
    using R = KvAuxRect::Region;
    switch (region) {
    case R::Inside: return Qt::SizeAllCursor;
    case R::TopLeft: case R::BottomRight: return Qt::SizeFDiagCursor;
    case R::TopRight: case R::BottomLeft: return Qt::SizeBDiagCursor;
    case R::Top: case R::Bottom: return Qt::SizeVerCursor;
    case R::Left: case R::Right: return Qt::SizeHorCursor;
    case R::Outside: break;
    }
    return Qt::ArrowCursor;
}
} // namespace

// Rounds to a whole widget pixel before mapping, so press, move, release and double click all work
// from the same grid of positions.
QPointF KvPresentWidget::eventPoint(QMouseEvent* event) const
{
    return mapToImage(QPointF(event->localPos().toPoint()));
}

KvAuxRect* KvPresentWidget::rectAt(const QPointF& p)
{
    if (!m_live)
        return nullptr;
    // The white-balance rectangle is asked first, so it wins where the two overlap.
    if (m_wbRect && m_wbRect->contains(p))
        return m_wbRect;
    if (m_aeRect && m_aeRect->contains(p))
        return m_aeRect;
    return nullptr;
}

void KvPresentWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = eventPoint(event);
    // A shape that is still being drawn owns the mouse: the press goes straight to the manager and
    // cannot grab a rectangle lying under the pointer.
    if (managerCreationState() == eCreationDrawing) {
        managerPress(event, p);
        return;
    }
    if (m_live && event->button() == Qt::LeftButton) {
        // An earlier mouse move has normally filled m_activeRect, so the drag can start at the
        // press point at once.
        if (m_activeRect) {
            m_activeRect->startDrag(p);
            m_dragging = true;
            update();
            managerSelectTool();
        } else {
            m_activeRect = rectAt(p);
        }
    }
    // A press while a rectangle is active is withheld from the manager, whatever the button, so it
    // does not also act on a shape beneath.
    if (!m_activeRect)
        managerPress(event, p);
    QWidget::mousePressEvent(event);
}

void KvPresentWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = eventPoint(event);
    if (managerCreationState() == eCreationDrawing) {
        managerMove(event, p);
        return;
    }
    // During a drag the rectangle is kept without a new hit test, so a quick move that leaves its
    // area does not drop it.
    if (m_dragging) {
        if (m_activeRect) {
            m_activeRect->dragTo(p);
            update();
        } else {
            m_activeRect = rectAt(p);
        }
    } else if (m_live) {
        // Looked up again on each move without a drag; the next press relies on this result.
        m_activeRect = rectAt(p);
        if (m_activeRect)
            setCursor(cursorForRegion(m_activeRect->regionAt(p)));
    } else {
        m_activeRect = nullptr;
    }
    if (!m_activeRect)
        managerMove(event, p);
}

void KvPresentWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = eventPoint(event);
    // Ends the drag but keeps m_activeRect, which the next move looks up again. Unlike press and
    // move, the release reaches the manager even when a rectangle was active.
    m_dragging = false;
    if (m_live && m_activeRect)
        m_activeRect->endDrag();
    managerRelease(event, p);
    update();
}

void KvPresentWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    managerDoubleClick(event, eventPoint(event));
}

void KvPresentWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    painter.fillRect(area, QColor(171, 171, 171));
    // Only the event rectangle is drawn, but always where a full repaint
    // would put it: the image stays anchored to the widget centre.
    painter.setClipRect(area);

    painter.save();
    // A canvas point p lands at centre + scale * (p - scroll). With centre (400,300), scale 2 and
    // scroll (10,0), point (60,20) is drawn at (500,340).
    const QPoint centre = KvViewGeometry::widgetCentre(size());
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-QPointF(m_scroll));

    // The image's top-left corner lies at minus the offset: with an offset of (320,240), image
    // pixel (320,240) falls on the canvas origin.
    const QPoint origin = -m_imageOffset;
    if (!m_image.isNull())
        painter.drawImage(QRect(origin, m_image.size()), m_image);

    if (m_live) {
        if (m_wbRect)
            m_wbRect->paint(&painter, m_imageOffset);
        if (m_aeRect)
            m_aeRect->paint(&painter, m_imageOffset);
    }

    // Must come before managerPaint, because shapes keep image coordinates and add the paint
    // offset as they draw.
    setPaintOffset(QPointF(origin));
    // Intersecting keeps the event area's clip in force while it also confines shapes and
    // watermark to the image.
    if (m_imageSize.width() > 0 && m_imageSize.height() > 0)
        painter.setClipRect(QRect(origin, m_imageSize), Qt::IntersectClip);
    managerPaint(&painter);
    drawWatermark(&painter);
    painter.restore();
}

void KvPresentWidget::drawWatermark(QPainter* painter)
{
    // Written as a negated test so that a NaN scale is refused too, before the divisions below.
    if (m_watermark.isEmpty() || !(m_scale > 0))
        return;
    painter->setPen(Qt::green);
    QFont font = painter->font();
    font.setWeight(75);
    // Dividing by the scale cancels the painter's zoom: at scale 2 the font is set to 5 points and
    // the margin to 10 units, which appear as 10 points and 20 pixels.
    font.setPointSizeF(10.0 / m_scale);
    painter->setFont(font);
    const int u = int(20.0 / m_scale);
    const QRect box(0, 0, m_imageOffset.x() - u, m_imageOffset.y() - u);
    painter->drawText(box, Qt::AlignRight | Qt::AlignBottom, m_watermark);
}
