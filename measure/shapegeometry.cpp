/*
 * Computes the points, angles and circles that shapes are built from, as stateless functions on
 * image coordinates with y growing downwards. Degenerate input is reported by return value: false
 * where a point is written through a pointer, -1 for angles between two directions. Angles are in
 * degrees.
 */
#include "measure/shapegeometry.h"

#include <algorithm>
#include <cmath>

namespace ShapeGeometry {

namespace {
double cross(const QPointF& a, const QPointF& b) { return a.x() * b.y() - a.y() * b.x(); }
double toDegrees(double radians) { return radians / kPi * 180; }
// Rounding can push a cosine just past 1, where acos would return NaN.
double clampedAcosDegrees(double c) { return toDegrees(std::acos(std::max(-1.0, std::min(1.0, c)))); }
} // namespace

double distance(const QPointF& a, const QPointF& b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

QPointF midpoint(const QPointF& a, const QPointF& b) { return (a + b) / 2; }

double twiceArea(const QPointF& a, const QPointF& b, const QPointF& q)
{
    return (q.x() - a.x()) * (b.y() - a.y()) - (b.x() - a.x()) * (q.y() - a.y());
}

bool circumcentre(const QPointF& a, const QPointF& b, const QPointF& q, QPointF* centre)
{
    if (!(std::abs(twiceArea(a, b, q)) >= 1e-6))
        return false; // collinear (or not a number)
    // Relative to a, where the bisector equations are shortest.
    const QPointF u = b - a, v = q - a;
    const double d = 2 * cross(u, v);
    const double uu = u.x() * u.x() + u.y() * u.y();
    const double vv = v.x() * v.x() + v.y() * v.y();
    // For a (0, 0), b (2, 0), q (0, 2): uu = vv = 4 and d = 8, so the centre is (1, 1).
    const QPointF c(a.x() + (v.y() * uu - u.y() * vv) / d, a.y() + (u.x() * vv - v.x() * uu) / d);
    if (!std::isfinite(c.x()) || !std::isfinite(c.y()))
        return false;
    *centre = c;
    return true;
}

QPointF circleCentre(const QPointF& a, const QPointF& b, const QPointF& q)
{
    // Collinear points leave this start value in place, so the result is then a.
    QPointF c = a;
    circumcentre(a, b, q, &c);
    return c;
}

QPointF foot(const QPointF& q, const QPointF& r, const QPointF& dir)
{
    if (std::abs(dir.x()) < kFlat)
        return QPointF(r.x(), q.y());
    if (std::abs(dir.y()) < kFlat)
        return QPointF(q.x(), r.y());
    const double k = dir.y() / dir.x();
    // For q (0, 2), r (0, 0) and dir (1, 1): k = 1 and x = 2 / 2 = 1, giving the foot (1, 1).
    const double x = (k * (q.y() - r.y()) + q.x() + k * k * r.x()) / (k * k + 1);
    return QPointF(x, r.y() + k * (x - r.x()));
}

double vertexAngle(const QPointF& a, const QPointF& v, const QPointF& b)
{
    const double h = distance(a, v);
    const double m = distance(b, v);
    const double t = distance(a, b);
    if (!(h > 0) || !(m > 0))
        return -1;
    // The law of cosines, with t the side opposite v.
    return clampedAcosDegrees((m * m + h * h - t * t) / (2 * h * m));
}

double directionAngle(const QPointF& u, const QPointF& v)
{
    const double lu = std::hypot(u.x(), u.y());
    const double lv = std::hypot(v.x(), v.y());
    if (!(lu > 0) || !(lv > 0))
        return -1;
    return clampedAcosDegrees((u.x() * v.x() + u.y() * v.y()) / (lu * lv));
}

double screenDirection(const QPointF& v, const QPointF& q)
{
    const double dx = q.x() - v.x();
    const double dy = v.y() - q.y(); // upwards on screen
    // The slope would divide by zero here; coinciding points give 90.
    if (dx == 0)
        return dy < 0 ? 270 : 90;
    // atan covers only -90 to 90, so the left half is turned by 180 and negatives by 360: v (0,
    // 0), q (1, 1) gives -45, then 315.
    const double a = toDegrees(std::atan(dy / dx));
    double d = dx > 0 ? a : a + 180;
    if (d < 0)
        d += 360;
    return d >= 360 ? d - 360 : d;
}

double polarAngle(const QPointF& q, const QPointF& c)
{
    const double dx = std::abs(q.x() - c.x());
    const double dy = std::abs(q.y() - c.y());
    // The angle is first taken within one quadrant from absolute differences, then mirrored into
    // place; unlike screenDirection, coinciding points give 0.
    const double a = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx) / k2Pi * 360;
    if (q.y() <= c.y())
        return q.x() < c.x() ? 180 - a : a;
    return q.x() <= c.x() ? 180 + a : 360 - a;
}

QPair<QPointF, QPointF> arrowHead(const QPointF& s, const QPointF& q, double back, double side)
{
    // This branch also takes s equal to q, which would otherwise divide by a zero length.
    if (s.x() == q.x()) {
        if (s.y() > q.y())
            return qMakePair(QPointF(q.x() - side, q.y() + back), QPointF(q.x() + side, q.y() + back));
        return qMakePair(QPointF(q.x() + side, q.y() - back), QPointF(q.x() - side, q.y() - back));
    }
    const double len = distance(s, q);
    const QPointF u = (q - s) / len;
    const QPointF n(-u.y(), u.x());
    // For s (0, 0), q (10, 0), back 3 and side 2, b is (7, 0) and the corners are (7, -2) and (7,
    // 2).
    const QPointF b = q - back * u;
    return qMakePair(b - side * n, b + side * n);
}

QRectF circleSquare(const QPointF& c, double radius)
{
    return QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
}

bool intersection(const QPointF& a0, const QPointF& a1, const QPointF& b0, const QPointF& b1, QPointF* x)
{
    const QPointF d1 = a1 - a0, d2 = b1 - b0;
    const double d = cross(d1, d2);
    if (!(std::abs(d) >= 1e-6))
        return false;
    // s is not limited to 0 to 1, so the lines may meet outside the given segments.
    const double s = cross(b0 - a0, d2) / d;
    *x = a0 + s * d1;
    return std::isfinite(x->x()) && std::isfinite(x->y());
}

} // namespace ShapeGeometry
