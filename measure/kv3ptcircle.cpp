#include "measure/kv3ptcircle.h"

#include <QPainter>

#include "measure/shapegeometry.h"

namespace G = ShapeGeometry;

Kv3PtCircle::Kv3PtCircle()
    : KvCircleShape(eShape3PtCircle, 3)
{
}

QPointF Kv3PtCircle::circleCentre() const
{
    return G::circleCentre(point(0), point(1), point(2));
}

// Collinear points have no circle: no square and nothing to hit but the
// centre square.
QRectF Kv3PtCircle::boundingRect() const
{
    return diameter() > 0 ? KvCircleShape::boundingRect() : QRectF(0, 0, 0, 0);
}

KvHitArea Kv3PtCircle::hitRegion(int tolerance) const
{
    return diameter() > 0 ? KvCircleShape::hitRegion(tolerance) : KvHitArea();
}

QPointF Kv3PtCircle::labelAnchor() const
{
    return m_points.size() >= 3 ? m_points[0] : QPointF(0, 0);
}

double Kv3PtCircle::diameter() const
{
    return m_points.size() >= 3 ? 2 * G::distance(m_points[0], circleCentre()) : -1;
}

void Kv3PtCircle::dashedDiameter(QPointF* a, QPointF* b) const
{
    *a = 2 * circleCentre() - m_points[2];
    *b = m_points[2];
}

// While it is drawn (two points) only the segment between them shows.
void Kv3PtCircle::paint(QPainter* painter)
{
    if (m_points.size() == 2) {
        const QPointF o = paintOffset();
        painter->drawLine(m_points[0] + o, m_points[1] + o);
        return;
    }
    KvCircleShape::paint(painter);
}
