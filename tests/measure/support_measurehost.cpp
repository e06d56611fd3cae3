/*
 * Publishes the object as the process-wide measurement host from construction to destruction and
 * answers pen and dialog requests from its fields.
 */
#include "support_measurehost.h"

#include "base/shapecolors.h"

TestMeasureHost::TestMeasureHost() { KvMeasureHost::setInstance(this); }

TestMeasureHost::~TestMeasureHost()
{
    // A host constructed later may have taken over; it must stay registered.
    if (KvMeasureHost::instance() == this)
        KvMeasureHost::setInstance(nullptr);
}

DefaultProperty TestMeasureHost::defaultProperty(int type) const
{
    if (type >= 0 && type < pens.size())
        return pens[type];
    DefaultProperty p;
    p.color = defaultShapeColor(type);
    return p;
}

bool TestMeasureHost::askShapeText(QString* text)
{
    ++textAsked;
    if (acceptText && text)
        *text = textAnswer;
    return acceptText;
}

bool TestMeasureHost::editShapeInfo(ShapeInfo*) { return false; }
