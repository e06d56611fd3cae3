#pragma once

#include "measure/kvshape.h"

// The line drawn in calibration mode: two ends with dashed ticks across
// them and its length in image pixels, whatever calibration is in force.
class KvCalibrationShape : public KvShape
{
public:
    KvCalibrationShape();

    void setPoint(int index, const QPointF& p) override;
    void updateDecorPoints() override;
    QPointF labelAnchor() const override;
    double length() const override;
    bool hitTest(const QPointF& p) override;
    KvHitArea hitRegion(int tolerance) const override;
    void paint(QPainter* painter) override;

    // The text written at the line ("<length> px").
    QString lengthText() const;

protected:
    QRectF drawnLabelBox() const override;
};
