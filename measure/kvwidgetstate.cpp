#include "measure/kvwidgetstate.h"

namespace {
QSize g_liveImageSize(0, 0);
double g_liveZoom = 1.0;
} // namespace

QSize KvWidgetState::liveImageSize()
{
    return g_liveImageSize;
}

void KvWidgetState::setLiveImageSize(const QSize& size)
{
    g_liveImageSize = size;
}

double KvWidgetState::liveZoom()
{
    return g_liveZoom;
}

void KvWidgetState::setLiveZoom(double zoom)
{
    // The rectangles divide by it: keep it positive.
    g_liveZoom = zoom > 0 ? zoom : 1.0;
}
