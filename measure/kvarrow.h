#pragma once

#include "measure/kvlineshape.h"

// Arrow from its tail (point 0) to its tip (point 1), with two barbs whose
// ends are its decoration points.
class KvArrow : public KvLineShape
{
public:
    KvArrow();
    bool hitTest(const QPointF& p) override;
    void setPoint(int index, const QPointF& p) override;
    KvHitArea hitRegion(int tolerance) const override;
    void updateDecorPoints() override;
    void paint(QPainter* painter) override;
};
