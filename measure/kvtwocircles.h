#pragma once

#include "measure/kvshape.h"

// Two circles, each by its centre and a rim point (points 0, 1 and 2, 3);
// measures the distance of the centres and both diameters.
class KvTwoCircles : public KvShape
{
public:
    KvTwoCircles();

    bool hitTest(const QPointF& p) override;
    QRectF boundingRect() const override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double diameter() const override;
    double diameter2() const override;
    double distance() const override;
    void paint(QPainter* painter) override;

protected:
    QRectF drawnExtent() const override;

private:
    bool complete() const { return m_points.size() == 4; }
};
