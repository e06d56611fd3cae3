#pragma once

#include "measure/kvshape.h"

// Angle between two lines, each drawn as an arrow: points 0 to 1 and points
// 2 to 3. Measures the angle between the two directions, 0 to 180 degrees,
// and marks it at the lines' intersection.
class Kv4PtAngle : public KvShape
{
public:
    Kv4PtAngle();

    bool hitTest(const QPointF& p) override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double angle() const override;
    void paint(QPainter* painter) override;

protected:
    QRectF drawnExtent() const override;

private:
    bool complete() const { return m_points.size() == 4; }
    // The intersection of the two (infinite) lines; false when parallel.
    bool crossing(QPointF* x) const;
    void paintGuides(QPainter* painter, const QPointF& x);
};
