#pragma once

#include "measure/kvshape.h"

// Angle at a vertex: point 0 ends the first leg, point 1 is the vertex,
// point 2 ends the second leg. Measures the inner angle, 0 to 180 degrees.
class KvAngle : public KvShape
{
public:
    KvAngle();

    bool hitTest(const QPointF& p) override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double angle() const override;
    void paint(QPainter* painter) override;

protected:
    QRectF drawnExtent() const override;

private:
    bool complete() const { return m_points.size() == 3; }
};
