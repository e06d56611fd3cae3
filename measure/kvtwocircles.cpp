/*
 * Draws and measures two circles as their points arrive: the first circle from two points, the
 * dashed centre line from three, the second circle and the labels at four. One helper turns a
 * centre and its rim point into the square that painting, hit region and extents share, so that
 * they agree. The measured values need exactly four points.
 */
#include "measure/kvtwocircles.h"

#include <QPainter>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

namespace {
// centre is the index of a centre point and its rim point must follow it, so callers check the
// point count first.
QRectF squareOf(const QList<QPointF>& p, int centre)
{
    return G::circleSquare(p[centre], G::distance(p[centre], p[centre + 1]));
}
} // namespace

KvTwoCircles::KvTwoCircles()
    : KvShape(eShapeTwoCircles)
{
    m_supportedItems = eLabelDistance | eLabelDiameter | eLabelTwoCircles;
    m_shownItems = eLabelDistance;
}

bool KvTwoCircles::hitTest(const QPointF& p)
{
    // An unfinished pair cannot be hit, although hitRegion already returns an area from two points
    // on.
    return m_points.size() >= 4 && KvShape::hitTest(p);
}

QRectF KvTwoCircles::boundingRect() const
{
    // This stays a zero rectangle until both circles exist; drawnExtent covers the first circle
    // earlier.
    return complete() ? squareOf(m_points, 0).united(squareOf(m_points, 2)) : QRectF(0, 0, 0, 0);
}

QRectF KvTwoCircles::labelRect() const
{
    return complete() ? labelLinesRect(twoCircleLabelLines(m_shownItems)) : QRectF();
}

QPointF KvTwoCircles::labelAnchor() const
{
    return complete() ? G::midpoint(m_points[0], m_points[2]) : QPointF(0, 0);
}

KvHitArea KvTwoCircles::hitRegion(int t) const
{
    KvHitArea area;
    if (m_points.size() >= 2)
        area += ellipseRing(squareOf(m_points, 0), t);
    if (complete())
        area += ellipseRing(squareOf(m_points, 2), t);
    if (m_points.size() >= 3)
        area += lineBand(m_points[0], m_points[2], t);
    return area;
}

// Diameters, as every circle kind shows them: twice the rim distances.
double KvTwoCircles::diameter() const
{
    // A centre (10, 10) with rim point (13, 14) has the radius 5 and gives 10; -1 means that there
    // is no value yet.
    return complete() ? 2 * G::distance(m_points[0], m_points[1]) : -1;
}

double KvTwoCircles::diameter2() const
{
    return complete() ? 2 * G::distance(m_points[2], m_points[3]) : -1;
}

double KvTwoCircles::distance() const
{
    return complete() ? G::distance(m_points[0], m_points[2]) : -1;
}

void KvTwoCircles::paint(QPainter* painter)
{
    if (m_points.size() < 2)
        return;
    const QPointF o = paintOffset();
    drawEllipseOutline(painter, squareOf(m_points, 0));
    if (m_points.size() < 3)
        return;
    // The saved pen keeps the dashes off the second circle and the labels.
    painter->save();
    setDashed(painter);
    painter->drawLine(m_points[0] + o, m_points[2] + o);
    painter->restore();
    if (!complete())
        return;
    drawEllipseOutline(painter, squareOf(m_points, 2));
    paintLabelLines(painter, twoCircleLabelLines(m_shownItems));
}

// The first circle shows as soon as it has its rim point.
QRectF KvTwoCircles::drawnExtent() const
{
    QRectF extent = KvShape::drawnExtent();
    // A circle reaches beyond its two points, so its square has to widen the base extent.
    if (m_points.size() >= 2)
        extent = extentWith(extent, squareOf(m_points, 0));
    if (complete())
        extent = extentWith(extent, squareOf(m_points, 2));
    return extent;
}
