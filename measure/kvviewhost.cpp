/*
 * Keeps a process-wide host pointer without owning it; the installed host clears it on
 * destruction.
 */
#include "measure/kvviewhost.h"

namespace {
KvViewHost* g_host = nullptr;
}

KvViewHost::~KvViewHost()
{
    if (g_host == this)
        g_host = nullptr;
}

KvViewHost* KvViewHost::instance()
{
    return g_host;
}

void KvViewHost::setInstance(KvViewHost* host)
{
    g_host = host;
}
