/*
 * Gives panel code one place to reach the surrounding window. Callers go through instance() and
 * get the installed host or a shared fallback with the empty answers below, so they need no null
 * check on the host itself.
 */
#include "panels/kvpanelhost.h"

namespace {
KvPanelHost* g_host = nullptr;
}

KvPanelHost::~KvPanelHost()
{
    // A host that has already been replaced must not unregister its successor.
    if (g_host == this)
        g_host = nullptr;
}

KvView* KvPanelHost::createVideoView() { return nullptr; }
KvView* KvPanelHost::createImageView(bool) { return nullptr; }
bool KvPanelHost::addView(KvView*, const QString&, int, int, double, bool) { return false; }
KvView* KvPanelHost::videoView() { return nullptr; }
KvView* KvPanelHost::currentPage() { return nullptr; }
double KvPanelHost::calibrationResolution() { return 0.0; }
bool KvPanelHost::layerMode() { return true; }
void KvPanelHost::resetAdvBar(bool) {}
void KvPanelHost::setTimeLapseEnabled(bool) {}
void KvPanelHost::setTimedCaptureMode(bool) {}
QString KvPanelHost::nextTimeLapseFileName() { return QString(); }
void KvPanelHost::reLayoutActions() {}
void KvPanelHost::updateStatusBar() {}
void KvPanelHost::showStatusMessage(const QString&) {}
void KvPanelHost::showMessageLater(const QString&) {}
void KvPanelHost::showTriggerImage(const QImage&) {}
QWidget* KvPanelHost::dialogParent() { return nullptr; }

KvPanelHost* KvPanelHost::instance()
{
    static KvPanelHost fallback;
    return g_host ? g_host : &fallback;
}

void KvPanelHost::setInstance(KvPanelHost* host)
{
    // Only the pointer is kept and nothing here deletes it; null brings back the fallback.
    g_host = host;
}
