/*
 * Forwards a camera's questions to the pages' host, looked up anew on each call, and answers with
 * a neutral value when there is none. Both failure reports end in the virtual showMessage, which
 * asks the virtual messageParent for its window, so overriding either one redirects them too. The
 * installed host is a plain pointer shared by instance, setInstance and the destructor.
 */
#include "camera/kvcamerahost.h"

#include "base/kvmessagebox.h"
#include "base/texttable.h"
#include "measure/kvview.h"
#include "measure/kvviewprompt.h"
#include "measure/kvviewhost.h"

namespace {
// Not owned: setInstance neither deletes the old host nor takes over the new one.
KvCameraHost* g_host = nullptr;
}

KvCameraHost::~KvCameraHost()
{
    // A host that goes away while installed uninstalls itself, so instance never hands out a
    // dangling pointer to it; destroying another host leaves the installed one in place.
    if (g_host == this)
        g_host = nullptr;
}

QString KvCameraHost::makeSaveFileName(SaveSettings::Kind kind)
{
    KvViewHost* h = KvViewHost::instance();
    return h ? h->makeSaveFileName(kind) : QString();
}

KvView* KvCameraHost::currentPage()
{
    KvViewHost* h = KvViewHost::instance();
    // The cast gives null also when the current view is not a KvView.
    return h ? qobject_cast<KvView*>(h->currentView()) : nullptr;
}

double KvCameraHost::currentResolution()
{
    KvViewHost* h = KvViewHost::instance();
    return h ? h->currentResolution() : 0.0;
}

bool KvCameraHost::layerMode()
{
    KvViewHost* h = KvViewHost::instance();
    return h ? h->layerMode() : true;
}

QWidget* KvCameraHost::messageParent()
{
    KvViewHost* h = KvViewHost::instance();
    return h ? h->hostWindow() : nullptr;
}

void KvCameraHost::reportWriteFailure(const QString& path, const QString& reason)
{
    showMessage(textWithPathAndReason("ids_savefilefail2", path, reason));
}

void KvCameraHost::reportMakePathFailure()
{
    showMessage(QStringLiteral("Failed to make path"));
}

void KvCameraHost::showMessage(const QString& text)
{
    KvViewPrompt::ask(messageParent(), text, MSG_OK, MSG_OK);
}

double KvCameraHost::timeLapseInterval() { return 0.0; }
int KvCameraHost::timeLapseCount() { return 0; }
int KvCameraHost::timedCaptureTotalTime() { return 0; }
int KvCameraHost::timedCaptureOption() { return 0; }
IoControlSettings KvCameraHost::ioControlSettings() { return IoControlSettings(); }
KvView* KvCameraHost::createStitchView() { return nullptr; }
KvView* KvCameraHost::createEdfView(ePOS) { return nullptr; }
void KvCameraHost::addView(KvView*, const QString&, int, int, double, bool) {}
KvView* KvCameraHost::runningProcessingView() { return nullptr; }
void KvCameraHost::stopProcessingView() {}
void KvCameraHost::resetAdvBar(bool) {}

KvCameraHost* KvCameraHost::instance()
{
    static KvCameraHost fallback;
    return g_host ? g_host : &fallback;
}

void KvCameraHost::setInstance(KvCameraHost* host)
{
    g_host = host;
}
