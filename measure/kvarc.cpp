/*
 * Measures and draws the circular arc through three points. arcGeometry is the common source: it
 * fits the circle and turns the points into an ordered pair of angles, from which the box, the hit
 * region, the values and the painting are derived on each call. When it fails, the values are -1,
 * while the box and the hit region fall back to the points themselves.
 */
#include "measure/kvarc.h"

#include <QPainter>
#include <cmath>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

KvArc::KvArc()
    : KvShape(eShapeArc)
{
    m_supportedItems = eLabelLength | eLabelAngle | eLabelDiameter;
    m_shownItems = eLabelDiameter;
}

// Writes the three results only on success, so callers must check the return value before using
// them.
bool KvArc::arcGeometry(QPointF* centre, double* lo, double* hi) const
{
    QPointF c;
    if (!complete() || !G::circumcentre(m_points[0], m_points[1], m_points[2], &c))
        return false;
    const double s = G::polarAngle(m_points[0], c);
    const double m = G::polarAngle(m_points[1], c);
    const double e = G::polarAngle(m_points[2], c);
    // Sorting drops the direction of drawing: lo may belong to point 0 or to point 2.
    double a = std::min(s, e), b = std::max(s, e);
    // The middle point tells which of the two arcs between the ends is meant. Ends at 350 and 40
    // with the middle at 10 fail the test, so 40 becomes 400 and the swap gives lo 350 and hi 400,
    // a span of 50.
    if (!(m > a && m < b)) {
        // The arc runs through 0 degrees: the smaller end comes round once.
        a += 360;
        std::swap(a, b);
    }
    *centre = c;
    *lo = a;
    *hi = b;
    return true;
}

bool KvArc::hitTest(const QPointF& p)
{
    return m_points.size() >= 3 && KvShape::hitTest(p);
}

// The box of the two ends, widened to each extreme of the circle that the
// arc passes.
QRectF KvArc::boundingRect() const
{
    if (m_points.size() < 2)
        return QRectF(0, 0, 0, 0);
    QPointF c;
    double lo = 0, hi = 0;
    if (!arcGeometry(&c, &lo, &hi))
        return KvShape::boundingRect();
    const double r = G::distance(m_points[0], c);
    double left = std::min(m_points[0].x(), m_points[2].x());
    double right = std::max(m_points[0].x(), m_points[2].x());
    double top = std::min(m_points[0].y(), m_points[2].y());
    double bottom = std::max(m_points[0].y(), m_points[2].y());
    // hi can exceed 360, so an extreme is also tested one turn later: an arc from 350 to 460
    // passes 360 (right) and 450 (top). The top is at 90 because angles run counter-clockwise
    // while y grows downwards.
    auto passes = [&](double v) { return lo < v && v < hi; };
    if (passes(90) || passes(450))
        top = c.y() - r;
    if (passes(360))
        right = c.x() + r;
    if (passes(180) || passes(540))
        left = c.x() - r;
    if (passes(270) || passes(630))
        bottom = c.y() + r;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// From line 0 upwards: length, angle, diameter.
QList<QPair<int, int>> KvArc::labelLines() const
{
    QList<QPair<int, int>> lines;
    if (m_shownItems & eLabelLength)
        lines << qMakePair(int(eLineLength), 0);
    if (m_shownItems & eLabelAngle)
        lines << qMakePair(int(eLineAngle), 0);
    if (m_shownItems & eLabelDiameter)
        lines << qMakePair(int(eLineDiameter), 0);
    return lines;
}

QRectF KvArc::labelRect() const
{
    return complete() ? labelLinesRect(labelLines()) : QRectF();
}

QPointF KvArc::labelAnchor() const
{
    return complete() ? m_points[0] : QPointF(0, 0);
}

// Squares along the arc, one a degree; a collinear arc is hit along its
// two segments so that it can still be picked and mended.
KvHitArea KvArc::hitRegion(int t) const
{
    KvHitArea area;
    // When points 1 and 2 coincide the second segment has no length, so one band is enough.
    if (m_points.size() == 2 || (complete() && m_points[1] == m_points[2]))
        return lineBand(m_points[0], m_points[1], t);
    QPointF c;
    double lo = 0, hi = 0;
    if (!arcGeometry(&c, &lo, &hi)) {
        if (complete())
            area += lineBand(m_points[0], m_points[1], t) + lineBand(m_points[1], m_points[2], t);
        return area;
    }
    const double r = G::distance(m_points[0], c);
    // Half the arc length of one degree plus the tolerance, so neighbouring squares meet. Radius
    // 100 and tolerance 3 give about 0.87 + 3 = 3.87.
    const double h = r * G::kPi / 360 + t;
    // Running past hi covers the end when the span is no whole number of degrees: from 10 to 40.5
    // the last step is 41.
    for (double v = lo; v < hi + 1; v += 1) {
        const double a = v / 180 * G::kPi;
        const QPointF q(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        area += KvHitArea::box(QRectF(QPointF(std::floor(q.x() - h), std::floor(q.y() - h)),
                                      QPointF(std::ceil(q.x() + h), std::ceil(q.y() + h))));
    }
    return area;
}

double KvArc::angle() const
{
    QPointF c;
    double lo = 0, hi = 0;
    return arcGeometry(&c, &lo, &hi) ? hi - lo : -1;
}

double KvArc::diameter() const
{
    QPointF c;
    double lo = 0, hi = 0;
    return arcGeometry(&c, &lo, &hi) ? 2 * G::distance(m_points[0], c) : -1;
}

double KvArc::length() const
{
    const double a = angle();
    // The circumference times the arc's share of the full turn: diameter 100 and 90 degrees give
    // about 78.5.
    return a < 0 ? -1 : diameter() * G::kPi * a / 360;
}

void KvArc::paint(QPainter* painter)
{
    const QPointF o = paintOffset();
    if (m_points.size() == 2) {
        painter->drawLine(m_points[0] + o, m_points[1] + o);
        return;
    }
    if (!complete())
        return;
    QPointF c;
    double lo = 0, hi = 0;
    if (arcGeometry(&c, &lo, &hi)) {
        const QRectF square = G::circleSquare(c, G::distance(m_points[1], c));
        // drawArc takes a start and a span in sixteenths of a degree: lo 350 and hi 400 give 5600
        // and 800.
        if (mayShow(painter, square) && ellipseMayShow(painter, square))
            painter->drawArc(square.translated(o), int(lo * 16), int((hi - lo) * 16));
    }
    paintLabelLines(painter, labelLines());
}
