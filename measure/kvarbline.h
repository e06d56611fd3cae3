#pragma once

#include "measure/kvlineshape.h"

// Free line between two points.
class KvArbLine : public KvLineShape
{
public:
    KvArbLine();
    bool hitTest(const QPointF& p) override;
};
