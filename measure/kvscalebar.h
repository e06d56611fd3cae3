#pragma once

#include "measure/kvshape.h"

// A horizontal bar of a set length in image pixels, centred on its one
// point, with a tick at each end and its physical length written above.
class KvScaleBar : public KvShape
{
public:
    KvScaleBar();

    double barLength() const { return m_barLength; }
    void setBarLength(double pixels);

    void setPoint(int index, const QPointF& p) override;
    void updateDecorPoints() override;
    QRectF boundingRect() const override;
    QPointF labelAnchor() const override;
    double length() const override { return m_barLength; }
    QList<QRectF> handleRects() override;
    bool hitHandle(const QPointF& p) const override;
    bool hitTest(const QPointF& p) override;
    KvHitArea hitRegion(int tolerance) const override;
    void paint(QPainter* painter) override;

    // The text written over the bar (value and unit).
    QString barText() const;
    // The box the text is written in, a little taller than a label line.
    QRectF textBox() const;

protected:
    QRectF drawnLabelBox() const override;
    double ownPaintState() const override { return m_barLength; }

private:
    double m_barLength = 0;
};
