#pragma once

#include "measure/kvlineshape.h"

// Vertical line: both points keep the first point's x.
class KvVLine : public KvLineShape
{
public:
    KvVLine();
    bool hitTest(const QPointF& p) override;
    void setPoint(int index, const QPointF& p) override;
};
