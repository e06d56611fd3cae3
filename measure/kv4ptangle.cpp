#include "measure/kv4ptangle.h"

#include <QPainter>
#include <cmath>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

namespace {
constexpr double kHeadBack = 8;
constexpr double kHeadSide = 5.28;
constexpr double kRay = 80;

void paintArrow(QPainter* painter, const QPointF& s, const QPointF& q, const QPointF& o)
{
    painter->drawLine(s + o, q + o);
    const QPair<QPointF, QPointF> head = G::arrowHead(s, q, kHeadBack, kHeadSide);
    painter->drawLine(q + o, head.first + o);
    painter->drawLine(q + o, head.second + o);
}

// X within the extent of segment ab, along y for a vertical segment.
bool within(const QPointF& x, const QPointF& a, const QPointF& b)
{
    if (a.x() == b.x())
        return x.y() >= std::min(a.y(), b.y()) && x.y() <= std::max(a.y(), b.y());
    return x.x() >= std::min(a.x(), b.x()) && x.x() <= std::max(a.x(), b.x());
}

// True when the start s lies farther from x than the end e (x then lies
// beyond the arrow head), measured along x, or along y for a vertical line.
bool beyondHead(const QPointF& x, const QPointF& s, const QPointF& e)
{
    if (s.x() == e.x())
        return std::abs(s.y() - x.y()) > std::abs(e.y() - x.y());
    return std::abs(s.x() - x.x()) > std::abs(e.x() - x.x());
}
} // namespace

Kv4PtAngle::Kv4PtAngle()
    : KvShape(eShape4PtAngle)
{
    m_supportedItems = eLabelAngle;
    m_shownItems = eLabelAngle;
}

bool Kv4PtAngle::hitTest(const QPointF& p)
{
    return m_points.size() >= 4 && KvShape::hitTest(p);
}

QRectF Kv4PtAngle::labelRect() const
{
    if (!complete() || !(m_shownItems & eLabelAngle))
        return QRectF();
    return labelLineRect(labelLine(eLineAngle, 0), 0);
}

QPointF Kv4PtAngle::labelAnchor() const
{
    return complete() ? m_points[0] : QPointF(0, 0);
}

bool Kv4PtAngle::crossing(QPointF* x) const
{
    return complete() && G::intersection(m_points[0], m_points[1], m_points[2], m_points[3], x);
}

KvHitArea Kv4PtAngle::hitRegion(int t) const
{
    KvHitArea area;
    if (m_points.size() >= 2)
        area += lineBand(m_points[0], m_points[1], t);
    if (!complete())
        return area;
    area += lineBand(m_points[2], m_points[3], t);
    QPointF x;
    if (crossing(&x)) {
        area += lineBand(x, m_points[0], t);
        area += lineBand(x, m_points[2], t);
    }
    return area;
}

double Kv4PtAngle::angle() const
{
    if (!complete())
        return -1;
    return G::directionAngle(m_points[1] - m_points[0], m_points[3] - m_points[2]);
}

void Kv4PtAngle::paint(QPainter* painter)
{
    if (m_points.size() < 2)
        return;
    const QPointF o = paintOffset();
    paintArrow(painter, m_points[0], m_points[1], o);
    if (!complete())
        return;
    paintArrow(painter, m_points[2], m_points[3], o);
    QPointF x;
    if (crossing(&x)) {
        painter->save();
        paintGuides(painter, x);
        painter->restore();
    }
    if (m_shownItems & eLabelAngle)
        paintLabelLines(painter, {qMakePair(int(eLineAngle), 0)});
}

// Extensions from the intersection to the lines, the arc of radius 20
// between the legs and, where a leg had to be turned round, its guide ray.
void Kv4PtAngle::paintGuides(QPainter* painter, const QPointF& x)
{
    const QPointF o = paintOffset();
    const QPointF& p0 = m_points[0];
    const QPointF& p1 = m_points[1];
    const QPointF& p2 = m_points[2];
    const QPointF& p3 = m_points[3];
    setDashed(painter);
    const bool in1 = within(x, p0, p1);
    const bool in2 = within(x, p2, p3);
    const bool f1 = !in1 && beyondHead(x, p0, p1);
    const bool f2 = !in2 && beyondHead(x, p2, p3);
    if (!in1)
        drawClippedLine(painter, x, f1 ? p1 : p0);
    if (!in2)
        drawClippedLine(painter, x, f2 ? p3 : p2);

    QPointF leg1 = p1, leg2 = p3;
    const QPointF* rayLeg = nullptr;
    if (f1 && !f2) {
        leg1 = x + (p1 - p0);
        rayLeg = &leg1;
    } else if (f2 && !f1) {
        leg2 = x + (p3 - p2);
        rayLeg = &leg2;
    }
    const double d1 = G::screenDirection(x, leg1);
    double sweep = G::screenDirection(x, leg2) - d1;
    if (sweep > 180)
        sweep -= 360;
    else if (sweep < -180)
        sweep += 360;
    const QRectF arcBox(x.x() - 20, x.y() - 20, 40, 40);
    if (mayShow(painter, arcBox))
        painter->drawArc(arcBox.translated(o), int(d1 * 16), int(sweep * 16));

    if (rayLeg) {
        QPointF end;
        if (rayLeg->x() == x.x()) {
            end = QPointF(x.x(), rayLeg->y() < x.y() ? x.y() - kRay : x.y() + kRay);
        } else {
            const double len = G::distance(x, *rayLeg);
            end = x + (*rayLeg - x) * (kRay / len);
        }
        drawClippedLine(painter, x, end);
    }
}

// The arrow heads; the guides run from the intersection to the lines, the
// arc and the guide ray stay within the ray's length of it.
QRectF Kv4PtAngle::drawnExtent() const
{
    QRectF extent = KvShape::drawnExtent();
    for (int i = 0; i + 1 < m_points.size(); i += 2) {
        const QPair<QPointF, QPointF> head = G::arrowHead(m_points[i], m_points[i + 1], kHeadBack, kHeadSide);
        extent = extentWith(extentWith(extent, head.first), head.second);
    }
    QPointF x;
    if (complete() && crossing(&x))
        extent = extentWith(extent, QRectF(x.x() - kRay, x.y() - kRay, 2 * kRay, 2 * kRay));
    return extent;
}
