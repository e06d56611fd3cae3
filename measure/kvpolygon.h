#pragma once

#include "measure/kvshape.h"

// Closed polygon through its vertices (two or more, the closing edge from
// the last back to the first implied); measures perimeter and area.
class KvPolygon : public KvShape
{
public:
    KvPolygon();

    bool hitTest(const QPointF& p) override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double perimeter() const override;
    double area() const override;
    void paint(QPainter* painter) override;

private:
    bool complete() const { return m_points.size() >= 2; }
    QList<QPair<int, int>> labelLines() const;
};
