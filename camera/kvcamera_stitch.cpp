// The live stitching processor of a camera.
#include "camera/kvcamera.h"

#include <new>

#include "app/texttable.h"
#include "camera/kvcamerahost.h"
#include "livestitch/kvprocessor.h"
#include "measure/kvview.h"

namespace {

void stitchImage(void* context, void* outData, int, int outW, int outH, int curW, int curH, int, int posX,
                 int posY, int quality, float sharpness, bool bupdate, bool bsize, std::uint64_t)
{
    emit static_cast<KvCamera*>(context)->showStitchImage(outData, outW, outH, curW, curH, posX, posY, quality,
                                                          sharpness, bupdate, bsize);
}

void stitchEvent(void* context, int evt, std::uint64_t)
{
    emit static_cast<KvCamera*>(context)->doStitchEvent(evt);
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
    m_stitch = new (std::nothrow) CKvProcessor(w, h, 8 * w, 8 * h, &stitchImage, &stitchEvent, this, 0);
    if (!m_stitch) {
        onProcessingError();
        return;
    }
    try {
        m_stitch->start();
    } catch (...) {
        onProcessingError();
        return;
    }
    emit sendEvent(eEvtAutoExposure, 0);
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
    if (m_stitch)
        m_stitch->pushFrame(data, width, height, bits, 0);
    else if (m_edf)
        pushEdfFrame(data, width, height, bits);
}

void KvCamera::onShowStitchImage(void* outData, int, int, int, int, int, int, int, float, bool, bool)
{
    if (!m_stitch)
        return;
    if (!outData) {
        // The stitcher has ended.
        stopProcessing();
        return;
    }
    // The mosaic is shown by the stitch page, which reads it from the
    // processor it was given.
}

void KvCamera::onDoStitchEvent(int evt)
{
    if (!m_stitch || !m_processPage)
        return;
    if (evt == 1 || evt == 2)
        onProcessingError();
}
