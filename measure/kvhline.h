#pragma once

#include "measure/kvlineshape.h"

// Horizontal line: both points keep the first point's y.
class KvHLine : public KvLineShape
{
public:
    KvHLine();
    bool hitTest(const QPointF& p) override;
    void setPoint(int index, const QPointF& p) override;
};
