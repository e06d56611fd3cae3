/*
 * Hit-tests, drags and draws one named rectangle kept in image pixels. contains() stores the
 * region it finds, startDrag() stores a reference point, and dragTo() needs both: without a stored
 * region it does nothing. An accepted step updates the rectangle and emits sizeChanged; endDrag()
 * emits the final rectangle and forgets the region. The limits come from the live image size and
 * zoom in KvWidgetState, read anew on each step.
 */
#include "measure/kvauxrect.h"

#include <QPainter>
#include <cmath>

#include "measure/kvpresentwidget.h"
#include "measure/kvwidgetstate.h"

namespace {
// Image coordinates are small; anything else is not a place on the image,
// so values are kept within +-1e9 before they become integers.
qint64 roundAway(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = qBound(-1e9, v, 1e9);
    // Halves go away from zero, 2.5 to 3 and -2.5 to -3, so equal drags in opposite directions
    // move equally far.
    return qint64(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

qint64 truncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    // The conversion cuts toward zero: 7.9 becomes 7 and -0.5 becomes 0.
    return qint64(qBound(-1e9, v, 1e9));
}

bool near(qint64 p, qint64 h)
{
    // Both bounds are exclusive, so a handle at 100 catches 96 to 104.
    return h - 5 < p && p < h + 5;
}
} // namespace

KvAuxRect::KvAuxRect(const QString& name, const QColor& colour, eAuxRectType type, KvPresentWidget* canvas)
    : m_type(type)
    , m_name(name)
    , m_canvas(canvas)
{
    // Width 0 makes a cosmetic pen, one device pixel wide at any zoom.
    m_pen = QPen(QBrush(colour), 0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
}

KvAuxRect::Region KvAuxRect::hitRegion(const QPointF& p, const QRect& r)
{
    const qint64 px = truncated(p.x());
    const qint64 py = truncated(p.y());
    const qint64 x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    // The border itself is not inside; it counts only where a handle covers it.
    Region region = (x1 < px && px < x2 && y1 < py && py < y2) ? Region::Inside : Region::Outside;
    const qint64 cx = x1 + (x2 - x1 + 1) / 2;
    const qint64 cy = y1 + (y2 - y1 + 1) / 2;
    const struct { Region code; qint64 hx, hy; } handles[] = {
        { Region::TopLeft, x1, y1 }, { Region::TopRight, x2, y1 },
        { Region::BottomLeft, x1, y2 }, { Region::BottomRight, x2, y2 },
        { Region::Left, x1, cy }, { Region::Right, x2, cy },
        { Region::Top, cx, y1 }, { Region::Bottom, cx, y2 },
    };
    // There is no break: a handle replaces Inside, and where handles overlap the later entry wins,
    // so edge middles beat corners. Handles also catch points up to 4 pixels outside the
    // rectangle.
    for (const auto& h : handles)
        if (near(px, h.hx) && near(py, h.hy))
            region = h.code;
    return region;
}

bool KvAuxRect::contains(const QPointF& p)
{
    m_region = hitRegion(p, m_rect);
    return !m_hidden && m_region != Region::Outside;
}

KvAuxRect::Region KvAuxRect::regionAt(const QPointF& p) const
{
    return m_hidden ? Region::Outside : hitRegion(p, m_rect);
}

void KvAuxRect::startDrag(const QPointF& p)
{
    m_dragPoint = p;
}

void KvAuxRect::dragTo(const QPointF& p)
{
    if (m_region == Region::Outside)
        return;
    const qint64 dx = roundAway(p.x() - m_dragPoint.x());
    const qint64 dy = roundAway(p.y() - m_dragPoint.y());
    qint64 x1 = m_rect.left(), y1 = m_rect.top(), x2 = m_rect.right(), y2 = m_rect.bottom();
    const qint64 px = truncated(p.x());
    const qint64 py = truncated(p.y());
    // Only an inside drag uses dx and dy; a handle puts its edges straight at the pointer.
    switch (m_region) {
    case Region::Outside: break;
    case Region::Inside: x1 += dx; x2 += dx; y1 += dy; y2 += dy; break;
    case Region::TopLeft: x1 = px; y1 = py; break;
    case Region::Top: y1 = py; break;
    case Region::TopRight: y1 = py; x2 = px; break;
    case Region::Left: x1 = px; break;
    case Region::Right: x2 = px; break;
    case Region::BottomLeft: x1 = px; y2 = py; break;
    case Region::Bottom: y2 = py; break;
    case Region::BottomRight: x2 = px; y2 = py; break;
    }
    // The next step is measured from here. Keeping the start point would add earlier steps again
    // to a rectangle that has already moved.
    m_dragPoint = p;

    const QSize bounds = KvWidgetState::liveImageSize();
    const double zoom = KvWidgetState::liveZoom();
    // A handle dragged past the opposite edge gives a negative difference and is refused, so the
    // rectangle never inverts. The top margin grows as the zoom shrinks: at zoom 0.5, y1 must be
    // at least 25.
    const bool accepted = x2 - x1 >= 25 && y2 - y1 >= 25 && x1 >= 5 && y1 >= 10 / zoom + 5
        && x2 <= bounds.width() - 5 && y2 <= bounds.height() - 5;
    if (!accepted)
        return;
    // Accepted corners lie inside the live image, so they fit an int.
    m_rect = QRect(QPoint(int(x1), int(y1)), QPoint(int(x2), int(y2)));
    emit sizeChanged(m_rect, m_type);
}

void KvAuxRect::endDrag()
{
    // The region is reset after the signal, so a directly connected slot can still read it through
    // storedRegion().
    emit sizeChangedFini(m_rect, m_type);
    m_region = Region::Outside;
}

void KvAuxRect::paint(QPainter* painter, const QPoint& imageOffset)
{
    const int x1 = m_rect.left(), y1 = m_rect.top(), x2 = m_rect.right(), y2 = m_rect.bottom();
    if (m_hidden || x1 > x2 || y1 > y2 || qint64(x2) - x1 + 1 <= 10)
        return;
    // The camera's rectangles lie on the image; a wild one is not drawn.
    if (qint64(x2) - x1 > 1000000 || qint64(y2) - y1 > 1000000)
        return;
    const double zoom = KvWidgetState::liveZoom();
    painter->save();
    const QRect r = m_rect.translated(-imageOffset);
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);

    QFont font = painter->font();
    // Dividing by the zoom keeps the apparent size on a painter scaled by it: zoom 0.5 asks for 30
    // points.
    font.setPointSizeF(15.0 / zoom);
    painter->setFont(font);
    painter->drawText(QPointF(r.left() + 10, r.top() - 10), m_name);

    const int a = int(5.0 / zoom);
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    const QPoint handles[] = {
        { x1, y1 }, { x1, y2 }, { x2, y1 }, { x2, y2 },
        { x1, y2 - h / 2 }, { x2 - w / 2, y1 }, { x2, y2 - h / 2 }, { x2 - w / 2, y2 },
    };
    for (const QPoint& hp : handles) {
        // The pixel is looked up in image coordinates, while drawing subtracts imageOffset.
        // Without a canvas, black is assumed and the handles turn white.
        const QRgb under = m_canvas ? m_canvas->pixelAt(hp.x(), hp.y()) : qRgb(0, 0, 0);
        const int l = QColor(under).lightness();
        painter->setPen(QPen(QBrush(QColor(255 - l, 255 - l, 255 - l)), 0, Qt::SolidLine, Qt::FlatCap,
                             Qt::BevelJoin));
        const QPoint tl = QPoint(hp.x() - a, hp.y() - a) - imageOffset;
        const QPoint br = QPoint(hp.x() + a - 1, hp.y() + a - 1) - imageOffset;
        painter->drawRect(QRect(tl, br));
    }
    painter->restore();
}

#include "moc_kvauxrect.cpp"
