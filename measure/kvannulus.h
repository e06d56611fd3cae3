#pragma once

#include "measure/kvshape.h"

// Two concentric circles around point 0, through point 1 and point 2.
// Measures both diameters, the ring width and the ring area.
class KvAnnulus : public KvShape
{
public:
    KvAnnulus();

    bool hitTest(const QPointF& p) override;
    QRectF boundingRect() const override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double diameter() const override;
    double diameter2() const override;
    double area() const override;
    double distance() const override;
    void paint(QPainter* painter) override;

private:
    bool complete() const { return m_points.size() == 3; }
    QList<QPair<int, int>> labelLines() const;
};
