#pragma once

#include "measure/kvshape.h"

// What the straight two-point measures (horizontal, vertical and free
// line, arrow) share: the length between the two points, the label hung
// from their midpoint, the band hit region and the drawing of the segment.
class KvLineShape : public KvShape
{
public:
    explicit KvLineShape(int type);

    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double length() const override;
    QPointF startPoint() const override;
    QPointF endPoint() const override;
    void paint(QPainter* painter) override;

protected:
    bool complete() const { return m_points.size() == 2; }
    void paintLengthLabel(QPainter* painter);
};
