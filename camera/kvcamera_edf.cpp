// The live EDF processor of a camera.
#include "camera/kvcamera.h"

#include <new>

#include "base/texttable.h"
#include "camera/kvcamerahost.h"
#include "edf/edfprocessor.h"
#include "edf/kvedfview.h"
#include "measure/kvview.h"

namespace {

// The reports reach the GUI thread first and are passed on there only while
// the processor that sent them is still the camera's.
void edfImage(void* context, int result, void* outData, int stride, int outW, int outH, int outType,
              std::uint64_t session)
{
    auto* cam = static_cast<KvCamera*>(context);
    QMetaObject::invokeMethod(
        cam,
        [=] {
            if (cam->isCurrentProcessor(session))
                emit cam->showEdfImage(result, outData, stride, outW, outH, outType);
        },
        Qt::QueuedConnection);
}

void edfEvent(void* context, int evt, std::uint64_t session)
{
    auto* cam = static_cast<KvCamera*>(context);
    QMetaObject::invokeMethod(
        cam,
        [=] {
            if (cam->isCurrentProcessor(session))
                emit cam->doEdfEvent(evt);
        },
        Qt::QueuedConnection);
}

} // namespace

void KvCamera::startEdf()
{
    KvCameraHost* host = KvCameraHost::instance();
    KvView* page = host->createEdfView(ePosBottomLeft);
    if (!page)
        return;
    page->setRunning(true);
    host->addView(page, textById("ids_edf"), m_header.width, m_header.height, host->currentResolution(), true);
    m_processPage = page;
    m_edf = new (std::nothrow) CEdfProcessor(eEdfPyramidMax, &edfImage, &edfEvent, this, eFrameRgb24);
    if (!m_edf) {
        onProcessingError();
        return;
    }
    try {
        m_edf->start();
    } catch (...) {
        onProcessingError();
        return;
    }
    emit sendEvent(eEvtAutoExposure, 0);
}

void KvCamera::stopEdf()
{
    if (!m_edf)
        return;
    m_edf->stop(); // joins the worker: no callback after this
    delete m_edf;
    m_edf = nullptr;
}

void KvCamera::pushEdfFrame(const uchar* data, int width, int height, int bits)
{
    if (m_edf)
        m_edf->pushFrame(data, width, height, bits, 0);
}

void KvCamera::onShowEdfImage(int, void*, int stride, int outW, int outH, int)
{
    const HandlerScope scope(this);
    if (!m_edf || stride <= 0 || outH <= 0)
        return;
    const size_t bytes = size_t(stride) * size_t(outH);
    if (m_edfResult.size() != bytes) {
        try {
            m_edfResult.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            onProcessingError();
            return;
        }
    }
    if (!m_edf->copyResult(m_edfResult.data(), stride, m_edfResult.size()))
        return;
    // The result goes to the page's canvas; live frames go to its inset.
    KvView* page = KvCameraHost::instance()->currentPage();
    if (page && page == m_processPage && page->isRunning()) {
        if (auto* edfPage = qobject_cast<KvEdfView*>(page))
            edfPage->showEdfImage(m_edfResult.data(), outW, outH);
    }
}

void KvCamera::onDoEdfEvent(int evt)
{
    const HandlerScope scope(this);
    // Handled while the EDF page is the running processing page, whichever
    // tab is shown.
    if (m_edf && m_processPage && KvCameraHost::instance()->runningProcessingView() == m_processPage
        && (evt == eEdfError || evt == eEdfNoMemory))
        onProcessingError();
}
