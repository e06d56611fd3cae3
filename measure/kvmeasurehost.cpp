/*
 * Answers for scale, resolution and unit come from the innermost live PageScope, else from the
 * installed host, else they are 0. Both are plain global pointers, and scopes are chained through
 * m_outer, so they must end in the reverse order of their creation.
 */
#include "measure/kvmeasurehost.h"

#include "base/shapecolors.h"
#include "measure/defaultproperties.h"
#include "measure/measuretypes.h"
#include "base/unithelpers.h"

namespace {
KvMeasureHost* g_host = nullptr;
const KvMeasureHost::PageScope* g_scope = nullptr;
} // namespace

KvMeasureHost::PageScope::PageScope(double scale, double resolution)
    : m_outer(g_scope)
    , m_scale(scale)
    , m_resolution(resolution > 0.0 ? resolution : 0.0)
    , m_unit(m_resolution > 0.0 && g_host ? g_host->chosenUnit() : 0)
{
    g_scope = this;
}

KvMeasureHost::PageScope::~PageScope()
{
    g_scope = m_outer;
}

KvMeasureHost::~KvMeasureHost()
{
    // A host that has already been replaced must not clear its successor.
    if (g_host == this)
        g_host = nullptr;
}

KvMeasureHost* KvMeasureHost::instance() { return g_host; }

void KvMeasureHost::setInstance(KvMeasureHost* host) { g_host = host; }

double KvMeasureHost::scale()
{
    if (g_scope)
        return g_scope->m_scale;
    return g_host ? g_host->currentScale() : 0.0;
}

double KvMeasureHost::resolution()
{
    if (g_scope)
        return g_scope->m_resolution;
    return g_host ? g_host->currentResolution() : 0.0;
}

int KvMeasureHost::unit()
{
    if (g_scope)
        return g_scope->m_unit;
    return g_host ? g_host->currentUnit() : 0;
}

double KvMeasureHost::unitFactor()
{
    const double res = resolution();
    // Written as a negation so that NaN is caught too; the factor 1 then keeps lengths in pixels.
    if (!(res > 0.0))
        return 1.0;
    return pixelsPerMeter(res, eLengthUnit(unit()));
}

DefaultProperty KvMeasureHost::defaultPen(int type)
{
    // The cross-hair lines (and any type without an entry) have no default
    // of their own: solid red, one screen pixel wide. Stored pens are
    // brought into range.
    DefaultProperty p;
    if (g_host && type >= eShapeRect && type <= eShapeCalibration)
        p = g_host->defaultProperty(type);
    return checkedDefaultProperty(p, type);
}
