/*
 * Makes, copies and describes measurement shapes through one constant table indexed by shape type.
 * Each row pairs a type number with its point count and two functions that construct or copy the
 * concrete class. The lookups go through one range check, so a number outside the table ends in
 * null, false or 0 rather than a read past the end. Compile-time checks keep row position and type
 * number equal, which that direct indexing relies on.
 */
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
    int points; // control points of a whole shape (the fewest for polygon and curve)
    KvShape* (*make)();
    KvShape* (*copy)(const KvShape&);
};

template <class T>
constexpr ShapeClass row(eShapeType type, int points)
{
    // Lambdas without captures convert to plain function pointers, so the rows can be compile-time
    // constants. The downcast in the copy is unchecked: it is valid only if s really is a T.
    return {type, points, [] { return static_cast<KvShape*>(new T()); },
            [](const KvShape& s) { return static_cast<KvShape*>(new T(static_cast<const T&>(s))); }};
}

// In shape type order: row i makes type i.
constexpr ShapeClass kClasses[] = {
    row<KvRect>(eShapeRect, 2),
    row<KvEllipse>(eShapeEllipse, 2),
    row<KvPolygon>(eShapePolygon, 2),
    row<KvHLine>(eShapeHLine, 2),
    row<KvVLine>(eShapeVLine, 2),
    row<KvArbLine>(eShapeArbLine, 2),
    row<KvArrow>(eShapeArrow, 2),
    row<KvPoint>(eShapePoint, 1),
    row<KvAngle>(eShapeAngle, 3),
    row<Kv4PtAngle>(eShape4PtAngle, 4),
    row<KvParallel>(eShapeParallel, 4),
    row<KvTwoParallels>(eShapeTwoParallels, 8),
    row<KvVertical>(eShapeVertical, 3),
    row<Kv4PtVertical>(eShape4PtVertical, 4),
    row<KvCircle>(eShapeCircle, 2),
    row<Kv2PtCircle>(eShape2PtCircle, 2),
    row<Kv3PtCircle>(eShape3PtCircle, 3),
    row<KvCurve>(eShapeCurve, 2),
    row<KvAnnulus>(eShapeAnnulus, 3),
    row<KvTwoCircles>(eShapeTwoCircles, 4),
    row<Kv3PtTwoCircles>(eShape3PtTwoCircles, 6),
    row<KvArc>(eShapeArc, 3),
    row<KvText>(eShapeText, 2),
    row<KvScaleBar>(eShapeScaleBar, 1),
    row<KvCalibrationShape>(eShapeCalibration, 2),
    row<KvCrossHLine>(eShapeCrossHLine, 2),
    row<KvCrossVLine>(eShapeCrossVLine, 2),
};

constexpr bool inTypeOrder()
{
    for (int i = 0; i < int(std::size(kClasses)); ++i) {
        if (kClasses[i].type != i)
            return false;
    }
    return true;
}
// The order check alone would pass a table whose last row is missing, so the size is compared too.
static_assert(std::size(kClasses) == eShapeTypeCount, "one class for every shape type");
static_assert(inTypeOrder(), "the class table is in shape type order");

const ShapeClass* classOf(int type)
{
    // With 27 rows, 0 to 26 give a row; -1 and 27 give null.
    return type >= 0 && type < int(std::size(kClasses)) ? &kClasses[type] : nullptr;
}
} // namespace

KvShape* KvShapeFactory::create(int type)
{
    const ShapeClass* c = classOf(type);
    return c ? c->make() : nullptr;
}

// The row is picked by the shape's stored type, which must therefore name its real class. The
// caller owns the copy, which starts without the saved points, as the base copy constructor leaves
// them out.
KvShape* KvShapeFactory::clone(const KvShape* shape)
{
    const ShapeClass* c = shape ? classOf(shape->type()) : nullptr;
    return c ? c->copy(*shape) : nullptr;
}

bool KvShapeFactory::canMake(int type)
{
    return classOf(type) != nullptr;
}

int KvShapeFactory::pointCount(int type)
{
    const ShapeClass* c = classOf(type);
    // For example, eShapeTwoParallels gives 8.
    return c ? c->points : 0;
}
