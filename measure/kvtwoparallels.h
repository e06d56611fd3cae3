#pragma once

#include "measure/kvshape.h"

// Distance between the centre lines of two pairs of parallel lines: lines
// P0P1, P2P3 (pair 1) and P4P5, P6P7 (pair 2), points 3, 5 and 7 held on
// the parallel to P0P1 through the point before. Decoration points: the
// ends A1, B1, A2, B2 of the two centre lines; derived points: the middle
// D0 of centre line 1 and its foot D1 on centre line 2.
class KvTwoParallels : public KvShape
{
public:
    KvTwoParallels();

    bool hitTest(const QPointF& p) override;
    void setPoint(int index, const QPointF& p) override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    void updateDecorPoints() override;
    void updateDerivedPoints() override;
    double distance() const override;
    void paint(QPainter* painter) override;

private:
    bool complete() const
    {
        return m_points.size() == 8 && m_decorPoints.size() == 4 && m_derivedPoints.size() == 2;
    }
};
