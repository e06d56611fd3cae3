#pragma once

#include <QPair>
#include <QPointF>
#include <QRectF>

// Plane geometry of the measurement shapes, in image pixels (y downwards).
// Every value that involves pi uses the shapes' own constant, so that the
// values shown agree with those stored by earlier versions of the program.
namespace ShapeGeometry {

constexpr double kPi = 3.1415926;
constexpr double k2Pi = 6.2831852;
// Below this a coordinate difference counts as zero (vertical, horizontal).
constexpr double kFlat = 1e-6;

double distance(const QPointF& a, const QPointF& b);
QPointF midpoint(const QPointF& a, const QPointF& b);

// Twice the signed area of the triangle a, b, q.
double twiceArea(const QPointF& a, const QPointF& b, const QPointF& q);
// The point equidistant from a, b and q; false (and *centre untouched)
// when the three lie on a line within 1e-6 square pixels of area.
bool circumcentre(const QPointF& a, const QPointF& b, const QPointF& q, QPointF* centre);
// The centre of a circle through three points: a itself when they are
// collinear (radius 0).
QPointF circleCentre(const QPointF& a, const QPointF& b, const QPointF& q);

// The point nearest to q on the line through r in the direction dir
// (vertical: (r.x, q.y); horizontal: (q.x, r.y)).
QPointF foot(const QPointF& q, const QPointF& r, const QPointF& dir);

// The angle at the vertex v between the legs to a and b, 0 to 180 degrees;
// -1 when a leg has no length. The cosine is held to [-1, 1].
double vertexAngle(const QPointF& a, const QPointF& v, const QPointF& b);
// The angle between the directions u and v, 0 to 180 degrees; -1 when
// either has no length.
double directionAngle(const QPointF& u, const QPointF& v);

// Counter-clockwise screen direction (0 to the right, 90 up) of q seen from
// v, in [0, 360); 90 when q lies on v.
double screenDirection(const QPointF& v, const QPointF& q);
// The polar angle of q about c in [0, 360], counter-clockwise on screen.
double polarAngle(const QPointF& q, const QPointF& c);

// The two ends of an arrow head at q of a line from s to q: back along the
// line and side to either side of it.
QPair<QPointF, QPointF> arrowHead(const QPointF& s, const QPointF& q, double back, double side);

// The square of side 2 radius around c.
QRectF circleSquare(const QPointF& c, double radius);

// Intersection of the infinite lines a0a1 and b0b1; false when parallel.
bool intersection(const QPointF& a0, const QPointF& a1, const QPointF& b0, const QPointF& b1, QPointF* x);

} // namespace ShapeGeometry
