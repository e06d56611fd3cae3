#pragma once

#include "measure/kvshape.h"

// Rectangle given by two opposite corners, in drawing order; measures its
// width, height, perimeter and area.
class KvRect : public KvShape
{
public:
    KvRect();

    bool hitTest(const QPointF& p) override;
    QList<QRectF> handleRects() override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double length() const override;
    double height() const override;
    QPointF startPoint() const override;
    QPointF endPoint() const override;
    double perimeter() const override;
    double area() const override;
    void paint(QPainter* painter) override;

private:
    bool complete() const { return m_points.size() == 2; }
    QList<QPair<int, int>> labelLines() const;
};
