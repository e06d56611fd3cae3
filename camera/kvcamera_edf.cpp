// The live EDF processor of a camera.
#include "camera/kvcamera.h"

#include <new>

#include "app/texttable.h"
#include "camera/kvcamerahost.h"
#include "edf/edfprocessor.h"
#include "measure/kvview.h"

namespace {

void edfImage(void* context, int result, void* outData, int stride, int outW, int outH, int outType)
{
    emit static_cast<KvCamera*>(context)->showEdfImage(result, outData, stride, outW, outH, outType);
}

void edfEvent(void* context, int evt)
{
    emit static_cast<KvCamera*>(context)->doEdfEvent(evt);
}

} // namespace

void KvCamera::startEdf()
{
    KvCameraHost* host = KvCameraHost::instance();
    KvView* page = host->createEdfView(6);
    if (!page)
        return;
    page->setRunning(true);
    host->addView(page, textById("ids_edf"), m_header.width, m_header.height, host->currentResolution(), true);
    m_processPage = page;
    m_edf = new (std::nothrow) CEdfProcessor(0, &edfImage, &edfEvent, this, 0);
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
    KvView* page = KvCameraHost::instance()->currentPage();
    if (page && page == m_processPage && page->isRunning())
        page->updateFrame(m_edfResult.data(), outW, outH);
}

void KvCamera::onDoEdfEvent(int evt)
{
    if (m_edf && m_processPage && (evt == 1 || evt == 2))
        onProcessingError();
}
