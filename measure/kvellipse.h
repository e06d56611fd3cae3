#pragma once

#include "measure/kvshape.h"

// Ellipse inscribed in the box of two opposite corners; measures its axes,
// perimeter and area.
class KvEllipse : public KvShape
{
public:
    KvEllipse();

    bool hitTest(const QPointF& p) override;
    QList<QRectF> handleRects() override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double majorAxis() const override;
    double minorAxis() const override;
    double perimeter() const override;
    double area() const override;
    void paint(QPainter* painter) override;

    // Ramanujan's second approximation of the perimeter of the ellipse with
    // half axes a and b (well under 0.1 % off at any eccentricity); 0 for a
    // zero-size ellipse.
    static double ellipsePerimeter(double a, double b);

private:
    bool complete() const { return m_points.size() == 2; }
    QRectF box() const;
    QList<QPair<int, int>> labelLines() const;
};
