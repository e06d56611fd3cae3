// The drawing side of the shape base: the frame around a class's paint,
// the pen, the label lines, the parts of a figure that cannot be seen, and
// the paint bounds by which the manager leaves out the shapes outside the
// painter's view, with the memo that keeps label layouts between paints.
#include "measure/kvshape.h"

#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "measure/kvmeasurehost.h"

namespace {
// Liang-Barsky: the part of segment a-b inside r; false when none.
bool clipSegment(const QRectF& r, QPointF* a, QPointF* b)
{
    const double dx = b->x() - a->x(), dy = b->y() - a->y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a->x() - r.left(), r.right() - a->x(), a->y() - r.top(), r.bottom() - a->y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = *a;
    *a = start + t0 * QPointF(dx, dy);
    *b = start + t1 * QPointF(dx, dy);
    return true;
}

QRectF viewOf(QPainter* painter)
{
    // What the device shows, in the painter's coordinates, within the clip.
    QRectF view(KvShape::paintOffset(), KvShape::imageBounds());
    if (const QPaintDevice* device = painter->device()) {
        bool invertible = false;
        const QTransform back = painter->worldTransform().inverted(&invertible);
        if (invertible)
            view = back.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    if (painter->hasClipping())
        view = view.intersected(painter->clipBoundingRect());
    const double margin = 16 + painter->pen().widthF();
    return view.adjusted(-margin, -margin, margin, margin);
}
} // namespace

void KvShape::drawClippedLine(QPainter* painter, const QPointF& a, const QPointF& b)
{
    QPointF p = a + paintOffset(), q = b + paintOffset();
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(q.x()) || !std::isfinite(q.y()))
        return;
    if (clipSegment(viewOf(painter), &p, &q))
        painter->drawLine(p, q);
}

bool KvShape::mayShow(QPainter* painter, const QRectF& box)
{
    return viewOf(painter).intersects(box.normalized().translated(paintOffset()));
}

bool KvShape::ellipseMayShow(QPainter* painter, const QRectF& box)
{
    const QRectF area = shownArea(painter);
    if (area.isNull())
        return true;
    const QRectF b = box.normalized();
    const QPointF c = b.center();
    const double small = std::min(b.width(), b.height()) / 2;
    const double large = std::max(b.width(), b.height()) / 2;
    // Every point of the outline lies between the circles of the half
    // axes around the centre; the pen, antialiasing and the curves that
    // stand for the ellipse (off by a few ten-thousandths of its size) reach
    // a little further.
    const double reach = painter->pen().widthF() + 1 + 0.001 * large;
    if (!std::isfinite(reach) || !std::isfinite(c.x()) || !std::isfinite(c.y()))
        return true;
    double nearest2 = 0, farthest2 = 0;
    {
        const double dx = std::max({area.left() - c.x(), 0.0, c.x() - area.right()});
        const double dy = std::max({area.top() - c.y(), 0.0, c.y() - area.bottom()});
        nearest2 = dx * dx + dy * dy;
        const double fx = std::max(std::abs(area.left() - c.x()), std::abs(area.right() - c.x()));
        const double fy = std::max(std::abs(area.top() - c.y()), std::abs(area.bottom() - c.y()));
        farthest2 = fx * fx + fy * fy;
    }
    const double inner = small - reach;
    if (inner > 0 && farthest2 < inner * inner)
        return false; // the whole area within the ellipse
    const double outer = large + reach;
    return nearest2 <= outer * outer;
}

void KvShape::drawEllipseOutline(QPainter* painter, const QRectF& box)
{
    if (ellipseMayShow(painter, box))
        painter->drawEllipse(box.translated(paintOffset()));
}

void KvShape::setDashed(QPainter* painter)
{
    QPen dashed = painter->pen();
    dashed.setStyle(Qt::DashLine);
    painter->setPen(dashed);
}

void KvShape::paintLabelLines(QPainter* painter, const QList<QPair<int, int>>& lines, bool antialiased)
{
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
    painter->setPen(QPen(QColor(Qt::red)));
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = labelLine(lines[i].first, lines[i].second);
        drawLabelText(painter, labelLineRect(t, i), t);
    }
}

void KvShape::drawLabelText(QPainter* painter, const QRectF& box, const QString& text)
{
    // Text whose box lies outside what the painter shows is not laid out.
    const QRectF area = shownArea(painter);
    const double reach = box.height() / 2;
    if (!area.isNull() && !box.adjusted(-reach, -reach, reach, reach).intersects(area))
        return;
    painter->drawText(box.translated(paintOffset()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

QPen KvShape::pen() const
{
    QPen p(m_penColor);
    if (m_penWidth > 0) {
        p.setWidth(m_penWidth);
    } else {
        const double scale = KvMeasureHost::scale();
        p.setWidthF(scale > 0 ? 1.0 / scale : 1.0);
    }
    switch (ePenStyle(m_penStyle)) {
    case ePenDash: p.setStyle(Qt::DashLine); break;
    case ePenDot: p.setStyle(Qt::DotLine); break;
    case ePenDashDot: p.setStyle(Qt::DashDotLine); break;
    case ePenDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    case ePenSolid:
    default: p.setStyle(Qt::SolidLine); break; // and any other stored number
    }
    return p;
}

void KvShape::followZoom()
{
    const double scale = KvMeasureHost::scale();
    if (scale > 0)
        m_labelFont.setPointSizeF(20.0 / scale);
}

void KvShape::draw(QPainter* painter)
{
    if (!painter || !m_visible)
        return;
    followZoom();
    painter->setFont(m_labelFont);

    painter->save();
    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    paint(painter);
    painter->restore();

    if (m_selected && !m_locked && m_visible) {
        painter->save();
        QPen marks{QColor(Qt::blue)};
        marks.setWidth(0);
        painter->setPen(marks);
        painter->setBrush(Qt::NoBrush);
        for (const QRectF& r : handleRects())
            painter->drawRect(r.translated(paintOffset()));
        const QRectF label = labelRect();
        if (!label.isEmpty()) {
            marks.setStyle(Qt::DashLine);
            painter->setPen(marks);
            painter->drawRect(label.translated(paintOffset()));
        }
        painter->restore();
    }
}

bool KvShape::drawWithin(QPainter* painter, const QRectF& area)
{
    if (!painter || !m_visible)
        return false;
    // The label font first: the label boxes in the bounds are those of this
    // zoom.
    followZoom();
    if (area.isNull() || paintBounds().intersects(area)) {
        draw(painter);
        return true;
    }
    // The handles are pressed where they were drawn last.
    if (m_selected && !m_locked)
        handleRects();
    return false;
}

QRectF KvShape::paintBounds() const
{
    KvPaintMemo& kept = memo();
    QRectF bounds;
    if (kept.findBounds(&bounds))
        return bounds;
    bounds = QRectF();
    const QRectF extent = drawnExtent();
    if (hasExtent(extent)) {
        // A pen reaches at most its width past the outline (a square cap
        // seen along its diagonal: 0.71 of it); the handle squares sit on
        // points of the outline.
        const double scale = KvMeasureHost::scale();
        const double pen = m_penWidth > 0 ? m_penWidth : (scale > 0 ? 1.0 / scale : 1.0);
        const double handle = handleSquare(QPointF(0, 0)).width() / 2;
        const double grow = std::max(pen, handle) + 1;
        bounds = extent.adjusted(-grow, -grow, grow, grow);
    }
    const QRectF label = drawnLabelBox().normalized();
    if (!label.isEmpty()) {
        // Glyphs may reach a little past the box they are written in.
        const double reach = labelLineRect(QString(), 0).height() / 2;
        const QRectF text = label.adjusted(-reach, -reach, reach, reach);
        bounds = bounds.isNull() ? text : bounds.united(text);
    }
    if (!std::isfinite(bounds.left()) || !std::isfinite(bounds.top()) || !std::isfinite(bounds.right())
        || !std::isfinite(bounds.bottom())) {
        // Nothing sure can be said: meets every area.
        bounds = QRectF(-DBL_MAX / 4, -DBL_MAX / 4, DBL_MAX / 2, DBL_MAX / 2);
    }
    kept.keepBounds(bounds);
    return bounds;
}

QRectF KvShape::shownArea(QPainter* painter)
{
    if (!painter || !painter->isActive() || !KvPaintMemo::enabled())
        return QRectF();
    const QPaintDevice* device = painter->device();
    if (!device)
        return QRectF();
    // Devices whose size is what they show; a picture or a printer is
    // always drawn in full.
    const int kind = device->devType();
    if (kind != QInternal::Widget && kind != QInternal::Image && kind != QInternal::Pixmap)
        return QRectF();
    const QTransform toDevice = painter->combinedTransform();
    bool invertible = false;
    const QTransform back = toDevice.inverted(&invertible);
    if (!invertible)
        return QRectF();
    // An image of a device pixel ratio above 1 shows less than its pixel
    // size: the larger area is kept, which draws a little more than needed.
    QRectF shown(0, 0, device->width(), device->height());
    if (painter->hasClipping())
        shown = shown.intersected(toDevice.mapRect(painter->clipBoundingRect()));
    const double margin = 4;
    shown.adjust(-margin, -margin, margin, margin);
    return back.mapRect(shown).translated(-paintOffset());
}

QRectF KvShape::drawnExtent() const
{
    QRectF extent = extentWith(noExtent(), boundingRect());
    for (const QList<QPointF>* list : {&m_points, &m_derivedPoints, &m_decorPoints}) {
        for (const QPointF& p : *list)
            extent = extentWith(extent, p);
    }
    return extent;
}

QRectF KvShape::drawnLabelBox() const { return labelRect(); }
double KvShape::ownPaintState() const { return 0; }

QRectF KvShape::extentWith(const QRectF& extent, const QPointF& p)
{
    if (!hasExtent(extent))
        return QRectF(p, QSizeF(0, 0));
    const double x0 = std::min(extent.left(), p.x()), x1 = std::max(extent.right(), p.x());
    const double y0 = std::min(extent.top(), p.y()), y1 = std::max(extent.bottom(), p.y());
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

QRectF KvShape::extentWith(const QRectF& extent, const QRectF& r)
{
    if (r.isNull())
        return extent;
    const QRectF n = r.normalized();
    return extentWith(extentWith(extent, n.topLeft()), n.bottomRight());
}

KvPaintMemo& KvShape::memo() const
{
    KvPaintMemo::State state;
    state.points = m_points;
    state.derived = m_derivedPoints;
    state.decor = m_decorPoints;
    state.labelOffset = m_labelOffset;
    state.shownItems = m_shownItems;
    state.supportedItems = m_supportedItems;
    state.penWidth = m_penWidth;
    state.scale = KvMeasureHost::scale();
    state.unitFactor = KvMeasureHost::unitFactor();
    state.unit = KvMeasureHost::unit();
    state.fontPoints = m_labelFont.pointSizeF();
    state.fontPixels = m_labelFont.pixelSize();
    state.extra = ownPaintState();
    m_memo.follow(state);
    return m_memo;
}
