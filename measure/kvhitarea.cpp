/*
 * Builds hit areas from simple pieces and tests points against them by arithmetic. The factories
 * each make an area of one piece, or an empty one when a coordinate is not finite, and += joins
 * areas by copying pieces. A test first checks the box around the whole area, then each piece's
 * own box, then the exact form of the piece.
 */
#include "measure/kvhitarea.h"

#include <cmath>

namespace {
// Edges count as inside, also for boxes of no width or height.
bool boxHolds(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

// Strict on all sides, so a point on the inner edge of a frame still hits, and a box turned inside
// out holds no point.
bool boxHoldsInside(const QRectF& r, const QPointF& p)
{
    return p.x() > r.left() && p.x() < r.right() && p.y() > r.top() && p.y() < r.bottom();
}

// <= 1 on or inside the ellipse inscribed in r; above 1 outside or when r
// has no area.
double ellipseMeasure(const QRectF& r, const QPointF& p)
{
    const double rx = r.width() / 2, ry = r.height() / 2;
    if (!(rx > 0) || !(ry > 0))
        return 2;
    const double dx = (p.x() - (r.left() + rx)) / rx;
    const double dy = (p.y() - (r.top() + ry)) / ry;
    return dx * dx + dy * dy;
}

// Clamps before the cast, because converting a double beyond the range of int is undefined.
int toInt(double v)
{
    return int(std::max(-2.0e9, std::min(2.0e9, v)));
}

bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) && std::isfinite(r.bottom());
}
} // namespace

KvHitArea KvHitArea::band(const QPointF& a, const QPointF& b, double t)
{
    KvHitArea area;
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
        return area;
    Piece piece{};
    // Also catches a segment whose ends coincide, so len below is never zero.
    if (std::abs(a.x() - b.x()) < 1e-6 || std::abs(a.y() - b.y()) < 1e-6) {
        piece.kind = Box;
        piece.bounds = QRectF(QPointF(std::min(a.x(), b.x()) - t, std::min(a.y(), b.y()) - t),
                              QPointF(std::max(a.x(), b.x()) + t, std::max(a.y(), b.y()) + t));
        area.add(piece);
        return area;
    }
    // Worked example: (0, 0) to (30, 40) with t = 5 has len 50 and u = (0.6, 0.8). The band starts
    // at (-3, -4), is 60 long and reaches 5 to each side.
    const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF u((b.x() - a.x()) / len, (b.y() - a.y()) / len);
    piece.kind = Band;
    piece.origin = a - t * u;
    piece.along = u;
    piece.length = len + 2 * t;
    piece.half = t;
    // How far a band corner can lie from its end point along x or y: the lengthening and the half
    // width each add a share. In the example this is 5 * 1.4 = 7, so the bounds run from (-7, -7)
    // to (37, 47).
    const double gx = t * (std::abs(u.x()) + std::abs(u.y()));
    piece.bounds = QRectF(QPointF(std::min(a.x(), b.x()) - gx, std::min(a.y(), b.y()) - gx),
                          QPointF(std::max(a.x(), b.x()) + gx, std::max(a.y(), b.y()) + gx));
    area.add(piece);
    return area;
}

KvHitArea KvHitArea::box(const QRectF& r)
{
    KvHitArea area;
    if (!finiteRect(r))
        return area;
    Piece piece{};
    piece.kind = Box;
    piece.bounds = r.normalized();
    area.add(piece);
    return area;
}

KvHitArea KvHitArea::frame(const QRectF& outer, const QRectF& inner)
{
    KvHitArea area;
    if (!finiteRect(outer) || !finiteRect(inner))
        return area;
    Piece piece{};
    piece.kind = Frame;
    piece.bounds = outer.normalized();
    piece.inner = inner; // a box turned inside out leaves nothing out
    area.add(piece);
    return area;
}

KvHitArea KvHitArea::ring(const QRectF& outer, const QRectF& inner)
{
    KvHitArea area;
    const QRectF o = outer.normalized();
    // An outer box without area has no ellipse to hit, so the result stays empty.
    if (!finiteRect(outer) || !finiteRect(inner) || !(o.width() > 0) || !(o.height() > 0))
        return area;
    Piece piece{};
    piece.kind = Ring;
    piece.bounds = o;
    piece.inner = inner; // a box turned inside out leaves nothing out
    area.add(piece);
    return area;
}

// Pieces must enter through here, because contains trusts m_bounds to rule out points before it
// looks at any piece.
void KvHitArea::add(const Piece& piece)
{
    m_bounds = m_pieces.isEmpty() ? piece.bounds : m_bounds.united(piece.bounds);
    m_pieces.append(piece);
}

KvHitArea KvHitArea::united(const KvHitArea& other) const
{
    KvHitArea out = *this;
    out += other;
    return out;
}

KvHitArea& KvHitArea::operator+=(const KvHitArea& other)
{
    for (const Piece& piece : other.m_pieces)
        add(piece);
    return *this;
}

bool KvHitArea::pieceContains(const Piece& piece, const QPointF& p)
{
    if (!boxHolds(piece.bounds, p))
        return false;
    switch (piece.kind) {
    case Box:
        return true;
    case Frame:
        return !boxHoldsInside(piece.inner, p);
    case Ring:
        // With an outer box from (0, 0) to (20, 20) and an inner one from (5, 5) to (15, 15), (10,
        // 3) measures 0.49 and 1.96 and hits; (10, 8) measures 0.16 in the inner ellipse and
        // misses. An inner box without area measures 2, so it leaves nothing out.
        return ellipseMeasure(piece.bounds, p) <= 1 && !(ellipseMeasure(piece.inner, p) < 1);
    case Band: {
        const QPointF d = p - piece.origin;
        // s is the distance along the band from its start and n the distance across it, as along
        // is a unit vector.
        const double s = d.x() * piece.along.x() + d.y() * piece.along.y();
        const double n = d.x() * piece.along.y() - d.y() * piece.along.x();
        return s >= 0 && s <= piece.length && std::abs(n) <= piece.half;
    }
    }
    return false;
}

bool KvHitArea::contains(const QPointF& p) const
{
    if (m_pieces.isEmpty() || !boxHolds(m_bounds, p))
        return false;
    for (const Piece& piece : m_pieces) {
        if (pieceContains(piece, p))
            return true;
    }
    return false;
}

QRect KvHitArea::boundingRect() const
{
    if (m_pieces.isEmpty())
        return QRect();
    // Rounds outwards, floor at the top left and ceil at the bottom right, so no piece sticks out
    // of the pixel box.
    return QRect(QPoint(toInt(std::floor(m_bounds.left())), toInt(std::floor(m_bounds.top()))),
                 QPoint(toInt(std::ceil(m_bounds.right())), toInt(std::ceil(m_bounds.bottom()))));
}
