#pragma once

#include "measure/kvshape.h"

// Two circles through three points each (points 0 to 2 and 3 to 5);
// measures the distance of their centres C1 and C2 (the derived points)
// and both diameters. Handles 6 and 7, on the centres, move a whole circle.
class Kv3PtTwoCircles : public KvShape
{
public:
    Kv3PtTwoCircles();

    bool hitTest(const QPointF& p) override;
    void setPoint(int index, const QPointF& p) override;
    QRectF boundingRect() const override;
    QList<QRectF> handleRects() override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    void updateDerivedPoints() override;
    double diameter() const override;
    double diameter2() const override;
    double distance() const override;
    void paint(QPainter* painter) override;

protected:
    QRectF drawnExtent() const override;

private:
    bool complete() const { return m_points.size() == 6 && m_derivedPoints.size() == 2; }
    // The square of circle 1 or 2 (all zero while it has no size).
    QRectF circleSquare(int circle) const;
    void moveCircle(int circle, const QPointF& to);
};
