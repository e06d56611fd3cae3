// The shape factory: one class per shape type. Classes are picked up as
// their headers exist; a type whose class is not there gives null, and
// whoever creates shapes (tools, the file reader, copying) skips it.
#include "measure/kvmeasuremanager.h"

#include "measure/kvshape.h"

#if __has_include("measure/kvrect.h")
#include "measure/kvrect.h"
#define KV_SHAPE_CLASS_0 KvRect
#endif
#if __has_include("measure/kvellipse.h")
#include "measure/kvellipse.h"
#define KV_SHAPE_CLASS_1 KvEllipse
#endif
#if __has_include("measure/kvpolygon.h")
#include "measure/kvpolygon.h"
#define KV_SHAPE_CLASS_2 KvPolygon
#endif
#if __has_include("measure/kvhline.h")
#include "measure/kvhline.h"
#define KV_SHAPE_CLASS_3 KvHLine
#endif
#if __has_include("measure/kvvline.h")
#include "measure/kvvline.h"
#define KV_SHAPE_CLASS_4 KvVLine
#endif
#if __has_include("measure/kvarbline.h")
#include "measure/kvarbline.h"
#define KV_SHAPE_CLASS_5 KvArbLine
#endif
#if __has_include("measure/kvarrow.h")
#include "measure/kvarrow.h"
#define KV_SHAPE_CLASS_6 KvArrow
#endif
#if __has_include("measure/kvpoint.h")
#include "measure/kvpoint.h"
#define KV_SHAPE_CLASS_7 KvPoint
#endif
#if __has_include("measure/kvangle.h")
#include "measure/kvangle.h"
#define KV_SHAPE_CLASS_8 KvAngle
#endif
#if __has_include("measure/kv4ptangle.h")
#include "measure/kv4ptangle.h"
#define KV_SHAPE_CLASS_9 Kv4PtAngle
#endif
#if __has_include("measure/kvparallel.h")
#include "measure/kvparallel.h"
#define KV_SHAPE_CLASS_10 KvParallel
#endif
#if __has_include("measure/kvtwoparallels.h")
#include "measure/kvtwoparallels.h"
#define KV_SHAPE_CLASS_11 KvTwoParallels
#endif
#if __has_include("measure/kvvertical.h")
#include "measure/kvvertical.h"
#define KV_SHAPE_CLASS_12 KvVertical
#endif
#if __has_include("measure/kv4ptvertical.h")
#include "measure/kv4ptvertical.h"
#define KV_SHAPE_CLASS_13 Kv4PtVertical
#endif
#if __has_include("measure/kvcircle.h")
#include "measure/kvcircle.h"
#define KV_SHAPE_CLASS_14 KvCircle
#endif
#if __has_include("measure/kv2ptcircle.h")
#include "measure/kv2ptcircle.h"
#define KV_SHAPE_CLASS_15 Kv2PtCircle
#endif
#if __has_include("measure/kv3ptcircle.h")
#include "measure/kv3ptcircle.h"
#define KV_SHAPE_CLASS_16 Kv3PtCircle
#endif
#if __has_include("measure/kvcurve.h")
#include "measure/kvcurve.h"
#define KV_SHAPE_CLASS_17 KvCurve
#endif
#if __has_include("measure/kvannulus.h")
#include "measure/kvannulus.h"
#define KV_SHAPE_CLASS_18 KvAnnulus
#endif
#if __has_include("measure/kvtwocircles.h")
#include "measure/kvtwocircles.h"
#define KV_SHAPE_CLASS_19 KvTwoCircles
#endif
#if __has_include("measure/kv3pttwocircles.h")
#include "measure/kv3pttwocircles.h"
#define KV_SHAPE_CLASS_20 Kv3PtTwoCircles
#endif
#if __has_include("measure/kvarc.h")
#include "measure/kvarc.h"
#define KV_SHAPE_CLASS_21 KvArc
#endif
#if __has_include("measure/kvtext.h")
#include "measure/kvtext.h"
#define KV_SHAPE_CLASS_22 KvText
#endif
#if __has_include("measure/kvscalebar.h")
#include "measure/kvscalebar.h"
#define KV_SHAPE_CLASS_23 KvScaleBar
#endif
#if __has_include("measure/kvcalibrationshape.h")
#include "measure/kvcalibrationshape.h"
#define KV_SHAPE_CLASS_24 KvCalibrationShape
#endif
#if __has_include("measure/kvcrosshline.h")
#include "measure/kvcrosshline.h"
#define KV_SHAPE_CLASS_25 KvCrossHLine
#endif
#if __has_include("measure/kvcrossvline.h")
#include "measure/kvcrossvline.h"
#define KV_SHAPE_CLASS_26 KvCrossVLine
#endif

namespace {
template <class T>
KvShape* make(const KvShape* source)
{
    return source ? new T(static_cast<const T&>(*source)) : new T();
}

KvShape* build(int type, const KvShape* source)
{
    switch (type) {
#ifdef KV_SHAPE_CLASS_0
    case 0: return make<KV_SHAPE_CLASS_0>(source);
#endif
#ifdef KV_SHAPE_CLASS_1
    case 1: return make<KV_SHAPE_CLASS_1>(source);
#endif
#ifdef KV_SHAPE_CLASS_2
    case 2: return make<KV_SHAPE_CLASS_2>(source);
#endif
#ifdef KV_SHAPE_CLASS_3
    case 3: return make<KV_SHAPE_CLASS_3>(source);
#endif
#ifdef KV_SHAPE_CLASS_4
    case 4: return make<KV_SHAPE_CLASS_4>(source);
#endif
#ifdef KV_SHAPE_CLASS_5
    case 5: return make<KV_SHAPE_CLASS_5>(source);
#endif
#ifdef KV_SHAPE_CLASS_6
    case 6: return make<KV_SHAPE_CLASS_6>(source);
#endif
#ifdef KV_SHAPE_CLASS_7
    case 7: return make<KV_SHAPE_CLASS_7>(source);
#endif
#ifdef KV_SHAPE_CLASS_8
    case 8: return make<KV_SHAPE_CLASS_8>(source);
#endif
#ifdef KV_SHAPE_CLASS_9
    case 9: return make<KV_SHAPE_CLASS_9>(source);
#endif
#ifdef KV_SHAPE_CLASS_10
    case 10: return make<KV_SHAPE_CLASS_10>(source);
#endif
#ifdef KV_SHAPE_CLASS_11
    case 11: return make<KV_SHAPE_CLASS_11>(source);
#endif
#ifdef KV_SHAPE_CLASS_12
    case 12: return make<KV_SHAPE_CLASS_12>(source);
#endif
#ifdef KV_SHAPE_CLASS_13
    case 13: return make<KV_SHAPE_CLASS_13>(source);
#endif
#ifdef KV_SHAPE_CLASS_14
    case 14: return make<KV_SHAPE_CLASS_14>(source);
#endif
#ifdef KV_SHAPE_CLASS_15
    case 15: return make<KV_SHAPE_CLASS_15>(source);
#endif
#ifdef KV_SHAPE_CLASS_16
    case 16: return make<KV_SHAPE_CLASS_16>(source);
#endif
#ifdef KV_SHAPE_CLASS_17
    case 17: return make<KV_SHAPE_CLASS_17>(source);
#endif
#ifdef KV_SHAPE_CLASS_18
    case 18: return make<KV_SHAPE_CLASS_18>(source);
#endif
#ifdef KV_SHAPE_CLASS_19
    case 19: return make<KV_SHAPE_CLASS_19>(source);
#endif
#ifdef KV_SHAPE_CLASS_20
    case 20: return make<KV_SHAPE_CLASS_20>(source);
#endif
#ifdef KV_SHAPE_CLASS_21
    case 21: return make<KV_SHAPE_CLASS_21>(source);
#endif
#ifdef KV_SHAPE_CLASS_22
    case 22: return make<KV_SHAPE_CLASS_22>(source);
#endif
#ifdef KV_SHAPE_CLASS_23
    case 23: return make<KV_SHAPE_CLASS_23>(source);
#endif
#ifdef KV_SHAPE_CLASS_24
    case 24: return make<KV_SHAPE_CLASS_24>(source);
#endif
#ifdef KV_SHAPE_CLASS_25
    case 25: return make<KV_SHAPE_CLASS_25>(source);
#endif
#ifdef KV_SHAPE_CLASS_26
    case 26: return make<KV_SHAPE_CLASS_26>(source);
#endif
    default: return nullptr;
    }
}
} // namespace

KvShape* KvMeasureManager::createShape(int type)
{
    return build(type, nullptr);
}

KvShape* KvMeasureManager::cloneShape(const KvShape* shape)
{
    // The class's copy constructor copies the base
    // and its own data (the text, the scale bar's length).
    return shape ? build(shape->type(), shape) : nullptr;
}

bool KvMeasureManager::setScaleBarLength(KvShape* shape, double pixels)
{
#ifdef KV_SHAPE_CLASS_23
    if (shape && shape->type() == eShapeScaleBar) {
        static_cast<KV_SHAPE_CLASS_23*>(shape)->setBarLength(pixels);
        return true;
    }
#else
    Q_UNUSED(shape);
    Q_UNUSED(pixels);
#endif
    return false;
}
