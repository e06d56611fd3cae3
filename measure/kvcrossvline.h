#pragma once

#include "measure/kvshape.h"

// Vertical cross-hair line: moves left and right only, without limit.
// It always holds exactly two points and carries no label.
class KvCrossVLine : public KvShape
{
public:
    KvCrossVLine();
    void setPoint(int index, const QPointF& p) override;
    QList<QRectF> handleRects() override;
    bool hitHandle(const QPointF& p) const override;
    bool hitTest(const QPointF& p) override;
    void moveBy(const QPointF& delta) override;
    KvHitArea hitRegion(int tolerance) const override;
    void paint(QPainter* painter) override;
};
