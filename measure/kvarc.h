#pragma once

#include "measure/kvshape.h"

// Arc from point 0 through point 1 to point 2; measures its angle, the
// diameter of its circle and its length. Three collinear points make no
// arc: nothing is drawn but the label and every value is not applicable.
class KvArc : public KvShape
{
public:
    KvArc();

    bool hitTest(const QPointF& p) override;
    QRectF boundingRect() const override;
    QRectF labelRect() const override;
    QPointF labelAnchor() const override;
    KvHitArea hitRegion(int tolerance) const override;
    double length() const override;
    double angle() const override;
    double diameter() const override;
    void paint(QPainter* painter) override;

    // The circle's centre and the arc's start and end angles in degrees,
    // counter-clockwise on screen (end above start, at most 360 apart);
    // false without three points or when they are collinear.
    bool arcGeometry(QPointF* centre, double* lo, double* hi) const;

private:
    bool complete() const { return m_points.size() == 3; }
    QList<QPair<int, int>> labelLines() const;
};
