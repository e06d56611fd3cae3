#pragma once

#include "measure/kvshape.h"

// A base line (points 0 and 1) and a second segment from point 2 to point
// 3, held on the perpendicular to the base line through point 2. Reports
// twice the length of each segment. Derived point: the foot F of point 2
// on the base line.
class Kv4PtVertical : public KvShape
{
public:
    Kv4PtVertical();

    bool hitTest(const QPointF& p) override;
    void setPoint(int index, const QPointF& p) override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double length() const override;
    void updateDerivedPoints() override;
    double secondDistance() const override;
    void paint(QPainter* painter) override;

private:
    bool complete() const { return m_points.size() == 4 && m_derivedPoints.size() == 1; }
    QList<QPair<int, int>> labelLines() const;
};
