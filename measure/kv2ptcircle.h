#pragma once

#include "measure/kvcircleshape.h"

// Circle by the two ends of a diameter (points 0 and 1).
class Kv2PtCircle : public KvCircleShape
{
public:
    Kv2PtCircle();

    QPointF labelAnchor() const override;
    double diameter() const override;
    QPointF circleCentre() const override;

protected:
    int centreHandle() const override { return m_points.size() == 2 ? 2 : -1; }
    void dashedDiameter(QPointF* a, QPointF* b) const override;
};
