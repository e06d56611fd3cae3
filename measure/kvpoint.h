#pragma once

#include "measure/kvshape.h"

// One marked point, drawn as a plus sign, labelled with its position.
class KvPoint : public KvShape
{
public:
    KvPoint();
    QRectF boundingRect() const override;
    bool hitTest(const QPointF& p) override;
    bool hitHandle(const QPointF& p) const override;
    KvHitArea hitRegion(int tolerance) const override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    QPointF position() const override;
    void paint(QPainter* painter) override;
};
