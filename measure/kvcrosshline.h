#pragma once

#include "measure/kvshape.h"

// Horizontal cross-hair line: moves up and down only, without limit.
// It always holds exactly two points and carries no label.
class KvCrossHLine : public KvShape
{
public:
    KvCrossHLine();
    void setPoint(int index, const QPointF& p) override;
    QList<QRectF> handleRects() override;
    bool hitHandle(const QPointF& p) const override;
    bool hitTest(const QPointF& p) override;
    void moveBy(const QPointF& delta) override;
    KvHitArea hitRegion(int tolerance) const override;
    void paint(QPainter* painter) override;
};
