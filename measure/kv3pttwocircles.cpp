/*
 * Measures two circles, each fitted through three rim points, and the distance between their
 * centres. Edits go through setPoint, which ends by recomputing the centres into m_derivedPoints;
 * painting, hit areas, the label and the measured values read those centres instead of fitting
 * again. The first circle shows from three points on, while the centre line, the label and the
 * values wait for all six.
 */
#include "measure/kv3pttwocircles.h"

#include <QPainter>
#include <algorithm>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

Kv3PtTwoCircles::Kv3PtTwoCircles()
    : KvShape(eShape3PtTwoCircles)
{
    m_supportedItems = eLabelDistance | eLabelDiameter;
    m_shownItems = eLabelDistance;
}

// An unfinished shape cannot be hit, although hitRegion already returns a ring for the first
// circle.
bool Kv3PtTwoCircles::hitTest(const QPointF& p)
{
    return m_points.size() >= 6 && KvShape::hitTest(p);
}

// Indices 6 and 7 of a complete shape are the centre handles: the circle
// moves as a whole, kept inside the image.
void Kv3PtTwoCircles::setPoint(int index, const QPointF& p)
{
    if ((index == 6 || index == 7) && m_points.size() == 6)
        moveCircle(index - 6, p);
    else
        KvShape::setPoint(index, p);
    // Needed after either branch: both can move rim points, which leaves the stored centres out of
    // date.
    updateDerivedPoints();
}

// Shifts the three rim points by one common vector, so the circle keeps its size. The limits apply
// to the box of these three points, not to the whole outline, which may still reach past the image
// edge.
void Kv3PtTwoCircles::moveCircle(int circle, const QPointF& to)
{
    if (m_derivedPoints.size() <= circle)
        return;
    const int first = 3 * circle;
    double minX = m_points[first].x(), maxX = minX, minY = m_points[first].y(), maxY = minY;
    for (int i = first; i < first + 3; ++i) {
        minX = std::min(minX, m_points[i].x());
        maxX = std::max(maxX, m_points[i].x());
        minY = std::min(minY, m_points[i].y());
        maxY = std::max(maxY, m_points[i].y());
    }
    QPointF shift = to - m_derivedPoints[circle];
    const QSizeF bounds = imageBounds();
    if (minX + shift.x() < 0)
        shift.setX(-minX);
    // With rim points from x 10 to 50 in an image 100 wide, a shift of 70 would put the rightmost
    // at 120, so the shift becomes 100 - 50 = 50.
    if (maxX + shift.x() > bounds.width())
        shift.setX(bounds.width() - maxX);
    if (minY + shift.y() < 0)
        shift.setY(-minY);
    if (maxY + shift.y() > bounds.height())
        shift.setY(bounds.height() - maxY);
    for (int i = first; i < first + 3; ++i)
        m_points[i] += shift;
}

// Entry 0 exists from the third point on and entry 1 only with exactly six points, so the size of
// the list tells the other methods which centres they may read.
void Kv3PtTwoCircles::updateDerivedPoints()
{
    m_derivedPoints.clear();
    const QList<QPointF>& p = m_points;
    if (p.size() >= 3)
        m_derivedPoints << G::circleCentre(p[0], p[1], p[2]);
    if (p.size() == 6)
        m_derivedPoints << G::circleCentre(p[3], p[4], p[5]);
}

QRectF Kv3PtTwoCircles::circleSquare(int circle) const
{
    if (m_derivedPoints.size() <= circle)
        return QRectF(0, 0, 0, 0);
    // Collinear points give a radius of 0 and so the zero square; callers test its width before
    // they draw or add a ring.
    const double r = G::distance(m_points[3 * circle], m_derivedPoints[circle]);
    return r > 0 ? G::circleSquare(m_derivedPoints[circle], r) : QRectF(0, 0, 0, 0);
}

// From centre 1 (its corner) to centre 2; width and height may be negative.
QRectF Kv3PtTwoCircles::boundingRect() const
{
    if (!complete())
        return QRectF(0, 0, 0, 0);
    const QPointF c1 = m_derivedPoints[0], c2 = m_derivedPoints[1];
    return QRectF(c1.x(), c1.y(), c2.x() - c1.x(), c2.y() - c1.y());
}

QList<QRectF> Kv3PtTwoCircles::handleRects()
{
    KvShape::handleRects();
    // The centre squares must follow the point handles, because setPoint takes index 6 as the
    // first centre and 7 as the second.
    for (const QPointF& c : m_derivedPoints)
        m_handleRects.append(handleSquare(c));
    return m_handleRects;
}

QRectF Kv3PtTwoCircles::labelRect() const
{
    return complete() ? labelLinesRect(twoCircleLabelLines(m_shownItems)) : QRectF();
}

QPointF Kv3PtTwoCircles::labelAnchor() const
{
    return complete() ? G::midpoint(m_derivedPoints[0], m_derivedPoints[1]) : QPointF(0, 0);
}

KvHitArea Kv3PtTwoCircles::hitRegion(int t) const
{
    KvHitArea area;
    if (m_points.size() >= 3 && circleSquare(0).width() > 0)
        area += ellipseRing(circleSquare(0), t);
    if (complete()) {
        if (circleSquare(1).width() > 0)
            area += ellipseRing(circleSquare(1), t);
        // Added even when a circle has no size, so the centre line can still be picked.
        area += lineBand(m_derivedPoints[0], m_derivedPoints[1], t);
    }
    return area;
}

// Diameters, as every circle kind shows them: twice the radii.
double Kv3PtTwoCircles::diameter() const
{
    return complete() ? 2 * G::distance(m_points[0], m_derivedPoints[0]) : -1;
}

double Kv3PtTwoCircles::diameter2() const
{
    return complete() ? 2 * G::distance(m_points[3], m_derivedPoints[1]) : -1;
}

double Kv3PtTwoCircles::distance() const
{
    return complete() ? G::distance(m_derivedPoints[0], m_derivedPoints[1]) : -1;
}

void Kv3PtTwoCircles::paint(QPainter* painter)
{
    if (m_points.size() < 3)
        return;
    const QPointF o = paintOffset();
    const QRectF s1 = circleSquare(0);
    if (s1.width() > 0)
        drawEllipseOutline(painter, s1);
    if (!complete())
        return;
    // The dash style is confined to the centre line; the second circle and the label follow after
    // the restore.
    painter->save();
    setDashed(painter);
    painter->drawLine(m_derivedPoints[0] + o, m_derivedPoints[1] + o);
    painter->restore();
    const QRectF s2 = circleSquare(1);
    if (s2.width() > 0)
        drawEllipseOutline(painter, s2);
    paintLabelLines(painter, twoCircleLabelLines(m_shownItems));
}

QRectF Kv3PtTwoCircles::drawnExtent() const
{
    // boundingRect spans just the two centres, so the squares of both circles are added here.
    return extentWith(extentWith(KvShape::drawnExtent(), circleSquare(0)), circleSquare(1));
}
