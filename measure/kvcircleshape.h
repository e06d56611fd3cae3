#pragma once

#include "measure/kvshape.h"

// What the circle kinds share (centre and rim point, two ends of a
// diameter, three points on the rim): diameter, perimeter and area from the
// class's centre and diameter, the square around the circle, the ring hit
// region, the label stack and a centre square that selects the circle for
// moving instead of dragging a point.
class KvCircleShape : public KvShape
{
public:
    KvCircleShape(int type, int completeCount);

    bool hitTest(const QPointF& p) override;
    bool hitHandle(const QPointF& p) const override;
    QRectF boundingRect() const override;
    QList<QRectF> handleRects() override;
    QRectF labelRect() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double perimeter() const override;
    double area() const override;
    void paint(QPainter* painter) override;

    // The centre (meaningful once the circle has its points).
    virtual QPointF circleCentre() const = 0;

protected:
    QRectF drawnExtent() const override;
    // The handle that is the centre square, -1 while it is not shown.
    virtual int centreHandle() const = 0;
    // The dashed diameter drawn when the diameter item is shown.
    virtual void dashedDiameter(QPointF* a, QPointF* b) const = 0;
    bool complete() const { return m_points.size() == m_complete; }
    QList<QPair<int, int>> labelLines() const;

private:
    int m_complete;
};
