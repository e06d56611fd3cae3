#pragma once

#include "measure/kvshape.h"

// Distance from a point to a line: points 0 and 1 give the base line,
// point 2 the point measured. Derived points: the foot F of point 2 on the
// base line, and point 2.
class KvVertical : public KvShape
{
public:
    KvVertical();

    bool hitTest(const QPointF& p) override;
    void setPoint(int index, const QPointF& p) override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    void updateDerivedPoints() override;
    double distance() const override;
    void paint(QPainter* painter) override;

private:
    bool complete() const { return m_points.size() == 3 && m_derivedPoints.size() == 2; }
};
