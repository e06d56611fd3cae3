#include "measure/kvshapefactory.h"

#include <iterator>

#include "measure/kv2ptcircle.h"
#include "measure/kv3ptcircle.h"
#include "measure/kv3pttwocircles.h"
#include "measure/kv4ptangle.h"
#include "measure/kv4ptvertical.h"
#include "measure/kvangle.h"
#include "measure/kvannulus.h"
#include "measure/kvarbline.h"
#include "measure/kvarc.h"
#include "measure/kvarrow.h"
#include "measure/kvcalibrationshape.h"
#include "measure/kvcircle.h"
#include "measure/kvcrosshline.h"
#include "measure/kvcrossvline.h"
#include "measure/kvcurve.h"
#include "measure/kvellipse.h"
#include "measure/kvhline.h"
#include "measure/kvparallel.h"
#include "measure/kvpoint.h"
#include "measure/kvpolygon.h"
#include "measure/kvrect.h"
#include "measure/kvscalebar.h"
#include "measure/kvtext.h"
#include "measure/kvtwocircles.h"
#include "measure/kvtwoparallels.h"
#include "measure/kvvertical.h"
#include "measure/kvvline.h"
#include "measure/measuretypes.h"

namespace {
struct ShapeClass
{
    eShapeType type;
    KvShape* (*make)();
    KvShape* (*copy)(const KvShape&);
};

template <class T>
constexpr ShapeClass row(eShapeType type)
{
    return {type, [] { return static_cast<KvShape*>(new T()); },
            [](const KvShape& s) { return static_cast<KvShape*>(new T(static_cast<const T&>(s))); }};
}

// In shape type order: row i makes type i.
constexpr ShapeClass kClasses[] = {
    row<KvRect>(eShapeRect),
    row<KvEllipse>(eShapeEllipse),
    row<KvPolygon>(eShapePolygon),
    row<KvHLine>(eShapeHLine),
    row<KvVLine>(eShapeVLine),
    row<KvArbLine>(eShapeArbLine),
    row<KvArrow>(eShapeArrow),
    row<KvPoint>(eShapePoint),
    row<KvAngle>(eShapeAngle),
    row<Kv4PtAngle>(eShape4PtAngle),
    row<KvParallel>(eShapeParallel),
    row<KvTwoParallels>(eShapeTwoParallels),
    row<KvVertical>(eShapeVertical),
    row<Kv4PtVertical>(eShape4PtVertical),
    row<KvCircle>(eShapeCircle),
    row<Kv2PtCircle>(eShape2PtCircle),
    row<Kv3PtCircle>(eShape3PtCircle),
    row<KvCurve>(eShapeCurve),
    row<KvAnnulus>(eShapeAnnulus),
    row<KvTwoCircles>(eShapeTwoCircles),
    row<Kv3PtTwoCircles>(eShape3PtTwoCircles),
    row<KvArc>(eShapeArc),
    row<KvText>(eShapeText),
    row<KvScaleBar>(eShapeScaleBar),
    row<KvCalibrationShape>(eShapeCalibration),
    row<KvCrossHLine>(eShapeCrossHLine),
    row<KvCrossVLine>(eShapeCrossVLine),
};

constexpr bool inTypeOrder()
{
    for (int i = 0; i < int(std::size(kClasses)); ++i) {
        if (kClasses[i].type != i)
            return false;
    }
    return true;
}
static_assert(std::size(kClasses) == eShapeTypeCount, "one class for every shape type");
static_assert(inTypeOrder(), "the class table is in shape type order");

const ShapeClass* classOf(int type)
{
    return type >= 0 && type < int(std::size(kClasses)) ? &kClasses[type] : nullptr;
}
} // namespace

KvShape* KvShapeFactory::create(int type)
{
    const ShapeClass* c = classOf(type);
    return c ? c->make() : nullptr;
}

KvShape* KvShapeFactory::clone(const KvShape* shape)
{
    const ShapeClass* c = shape ? classOf(shape->type()) : nullptr;
    return c ? c->copy(*shape) : nullptr;
}

bool KvShapeFactory::canMake(int type)
{
    return classOf(type) != nullptr;
}
