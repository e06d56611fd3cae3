#pragma once

#include "measure/kvshape.h"

// Free-hand open polyline through the points collected while the mouse was
// dragged; measures its length along the segments.
class KvCurve : public KvShape
{
public:
    KvCurve();

    bool hitTest(const QPointF& p) override;
    bool hitHandle(const QPointF& p) const override;
    QList<QRectF> handleRects() override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double length() const override;
    void paint(QPainter* painter) override;

private:
    bool complete() const { return m_points.size() >= 2; }
};
