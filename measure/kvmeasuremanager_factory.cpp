// The manager's side of the shape classes: making, copying and the scale
// bar's own length; the classes themselves come from KvShapeFactory.
#include "measure/kvmeasuremanager.h"

#include "base/unithelpers.h"
#include "measure/kvscalebar.h"
#include "measure/kvshapefactory.h"

KvShape* KvMeasureManager::createShape(int type)
{
    return KvShapeFactory::create(type);
}

bool KvMeasureManager::canCreateShape(int type)
{
    return KvShapeFactory::canMake(type);
}

KvShape* KvMeasureManager::cloneShape(const KvShape* shape)
{
    // The class's copy constructor copies the base
    // and its own data (the text, the scale bar's length).
    return KvShapeFactory::clone(shape);
}

bool KvMeasureManager::setScaleBarLength(KvShape* shape, double pixels)
{
    if (!shape || shape->type() != eShapeScaleBar)
        return false;
    static_cast<KvScaleBar*>(shape)->setBarLength(pixels);
    return isPlausiblePixelLength(pixels);
}
