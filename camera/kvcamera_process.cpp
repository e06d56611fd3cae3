// Starting and stopping the live EDF or stitching processor.
#include "camera/kvcamera.h"

#include "base/texttable.h"
#include "camera/kvcamerahost.h"
#include "edf/edfprocessor.h"
#include "livestitch/kvprocessor.h"
#include "measure/kvview.h"

bool KvCamera::isCurrentProcessor(std::uint64_t session) const
{
    if (m_stitch)
        return m_stitch->sessionId() == session;
    return m_edf && m_edf->sessionId() == session;
}

void KvCamera::toggleProcessing(eAdvMode mode)
{
    if (isProcessing()) {
        stopProcessing();
        return;
    }
    if (!isOpen() || m_header.width <= 0 || m_header.height <= 0)
        return;
    if (mode == kProcessStitch)
        startStitching();
    else if (mode == kProcessEdf)
        startEdf();
}

void KvCamera::stopProcessing()
{
    if (m_processPage || isProcessing())
        KvCameraHost::instance()->stopProcessingView();
    // The page ends its run (a stitch page fetches the final mosaic from the
    // processor) before the processor goes.
    if (m_processPage && m_processPage->isRunning())
        m_processPage->setRunning(false);
    releaseStitchPage();
    stopStitching();
    stopEdf();
    m_processPage = nullptr;
    m_edfResult.clear();
    m_edfResult.shrink_to_fit();
    // The dark frame stays: it belongs to the camera, not to the processing.
}


void KvCamera::onProcessingError()
{
    KvCameraHost* host = KvCameraHost::instance();
    const QString text = m_edf ? textById("ids_errgeneric") : textById("ids_stitchfail");
    // Stop first, so that no further report arrives while the message shows;
    // the message waits until this processor report has returned.
    stopProcessing();
    host->resetAdvBar(true);
    reportLater([text](KvCameraHost* h) { h->showMessage(text); });
}
