#pragma once

#include "measure/kvcircleshape.h"

// Circle through three points on its rim. Three collinear points have no
// circle: the centre is then point 0 and the diameter 0.
class Kv3PtCircle : public KvCircleShape
{
public:
    Kv3PtCircle();

    QRectF boundingRect() const override;
    KvHitArea hitRegion(int tolerance) const override;
    QPointF labelAnchor() const override;
    double diameter() const override;
    QPointF circleCentre() const override;
    void paint(QPainter* painter) override;

protected:
    int centreHandle() const override { return m_points.size() == 3 ? 3 : -1; }
    void dashedDiameter(QPointF* a, QPointF* b) const override;
};
