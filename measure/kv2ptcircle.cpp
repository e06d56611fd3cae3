/*
 * Defines a circle by two opposite rim points: the centre is their midpoint and the diameter their
 * distance, or -1 until both exist.
 */
#include "measure/kv2ptcircle.h"

#include "measure/shapegeometry.h"

Kv2PtCircle::Kv2PtCircle()
    : KvCircleShape(eShape2PtCircle, 2)
{
}

QPointF Kv2PtCircle::circleCentre() const
{
    return ShapeGeometry::midpoint(point(0), point(1));
}

QPointF Kv2PtCircle::labelAnchor() const
{
    return m_points.size() >= 2 ? circleCentre() : QPointF(0, 0);
}

double Kv2PtCircle::diameter() const
{
    return m_points.size() >= 2 ? ShapeGeometry::distance(m_points[0], m_points[1]) : -1;
}

// Reads both points without a check, so they must already be placed.
void Kv2PtCircle::dashedDiameter(QPointF* a, QPointF* b) const
{
    *a = m_points[0];
    *b = m_points[1];
}
