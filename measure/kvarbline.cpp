/*
 * A line shape that can be hit once both ends exist.
 */
#include "measure/kvarbline.h"

KvArbLine::KvArbLine()
    : KvLineShape(eShapeArbLine)
{
}

bool KvArbLine::hitTest(const QPointF& p)
{
    return m_points.size() > 1 && KvShape::hitTest(p);
}
