// The live stitching processor of a camera.
#include "camera/kvcamera.h"

#include <new>

#include "base/texttable.h"
#include "camera/kvcamerahost.h"
#include "livestitch/kvprocessor.h"
#include "livestitch/kvstitchview.h"
#include "measure/kvview.h"

namespace {

// The reports reach the GUI thread first and are passed on there only while
// the processor that sent them is still the camera's.
void stitchImage(void* context, void* outData, int, int outW, int outH, int curW, int curH, int, int posX,
                 int posY, int quality, float sharpness, bool bupdate, bool bsize, std::uint64_t session)
{
    auto* cam = static_cast<KvCamera*>(context);
    QMetaObject::invokeMethod(
        cam,
        [=] {
            if (cam->isCurrentProcessor(session))
                emit cam->showStitchImage(outData, outW, outH, curW, curH, posX, posY, quality, sharpness,
                                          bupdate, bsize);
        },
        Qt::QueuedConnection);
}

void stitchEvent(void* context, int evt, std::uint64_t session)
{
    auto* cam = static_cast<KvCamera*>(context);
    QMetaObject::invokeMethod(
        cam,
        [=] {
            if (cam->isCurrentProcessor(session))
                emit cam->doStitchEvent(evt);
        },
        Qt::QueuedConnection);
}

// The stitch page the camera runs, when it is still the running one.
KvStitchView* runningStitchPage(KvView* processPage)
{
    KvView* running = KvCameraHost::instance()->runningProcessingView();
    return running && running == processPage ? qobject_cast<KvStitchView*>(running) : nullptr;
}

} // namespace

void KvCamera::startStitching()
{
    KvCameraHost* host = KvCameraHost::instance();
    KvView* page = host->createStitchView();
    if (!page)
        return;
    const int w = m_header.width, h = m_header.height;
    page->setRunning(true);
    host->addView(page, textById("ids_stitch"), 8 * w, 8 * h, host->currentResolution(), true);
    m_processPage = page;
    m_stitch = new (std::nothrow) CKvProcessor(w, h, 8 * w, 8 * h, &stitchImage, &stitchEvent, this, eFrameRgb24);
    if (!m_stitch) {
        onProcessingError();
        return;
    }
    // The page reads the mosaic from the processor and fetches the final
    // one from it when stitching stops.
    if (auto* stitchPage = qobject_cast<KvStitchView*>(page))
        stitchPage->setProcessor(m_stitch);
    if (auto* stitchPage = qobject_cast<KvStitchView*>(page))
        stitchPage->setProcessor(m_stitch);
    try {
        m_stitch->start();
    } catch (...) {
        onProcessingError();
        return;
    }
    emit sendEvent(eEvtAutoExposure, 0);
}

void KvCamera::releaseStitchPage()
{
    // The page only borrows the processor.
    if (auto* stitchPage = qobject_cast<KvStitchView*>(m_processPage.data()))
        stitchPage->setProcessor(nullptr);
}

void KvCamera::stopStitching()
{
    if (!m_stitch)
        return;
    delete m_stitch; // stops and joins its threads: no callback after this
    m_stitch = nullptr;
}

void KvCamera::pushToProcessor(const uchar* data, int width, int height, int bits)
{
    if (!m_processPage) {
        // The result page was closed: the processing has nowhere to go.
        stopProcessing();
        return;
    }
    data = rgbData(data);
    if (m_stitch)
        m_stitch->pushFrame(data, width, height, bits, 0);
    else if (m_edf)
        pushEdfFrame(data, width, height, bits);
}

void KvCamera::onShowStitchImage(void* outData, int outW, int outH, int curW, int curH, int posX, int posY,
                                 int quality, float sharpness, bool bupdate, bool bsize)
{
    const HandlerScope scope(this);
    if (!m_stitch)
        return;
    if (!outData) {
        // The stitcher has ended.
        stopProcessing();
        return;
    }
    KvView* page = KvCameraHost::instance()->currentPage();
    if (page && page == m_processPage && page->isRunning()) {
        if (auto* stitchPage = qobject_cast<KvStitchView*>(page))
            stitchPage->showStitchImage(outData, outW, outH, curW, curH, posX, posY, quality, sharpness, bupdate,
                                        bsize);
    }
}

void KvCamera::onDoStitchEvent(int evt)
{
    const HandlerScope scope(this);
    if (!m_stitch || !m_processPage)
        return;
    KvStitchView* stitchPage = runningStitchPage(m_processPage);
    if (!stitchPage)
        return;
    if (evt == eStitchError || evt == eStitchNoMemory)
        onProcessingError();
    else if (evt == eStitchGrowing)
        stitchPage->setGrowing(true);
    else if (evt == eStitchGrowFailed || evt == eStitchGrown)
        stitchPage->setGrowing(false);
}
