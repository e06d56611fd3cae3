#pragma once

#include "measure/kvshape.h"

// Distance between two parallel lines: points 0 and 1 give the first,
// points 2 and 3 the second, point 3 held on the parallel through point 2.
// Derived points: the midpoint M of the first line and its foot N on the
// second.
class KvParallel : public KvShape
{
public:
    KvParallel();

    bool hitTest(const QPointF& p) override;
    void setPoint(int index, const QPointF& p) override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    void updateDerivedPoints() override;
    double distance() const override;
    void paint(QPainter* painter) override;

private:
    bool complete() const { return m_points.size() == 4 && m_derivedPoints.size() == 2; }
};
