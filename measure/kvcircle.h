#pragma once

#include "measure/kvcircleshape.h"

// Circle by its centre (point 0) and a point on the rim (point 1).
class KvCircle : public KvCircleShape
{
public:
    KvCircle();

    QPointF labelAnchor() const override;
    double diameter() const override;
    QPointF circleCentre() const override { return point(0); }

protected:
    int centreHandle() const override { return 0; }
    void dashedDiameter(QPointF* a, QPointF* b) const override;
};
