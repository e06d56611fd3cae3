// Stitch reports, the viewport and the end of stitching.
#include "livestitch/kvstitchwidget.h"
#include "base/pixelhelpers.h"

#include <QApplication>
#include <QUndoStack>

#include <cfloat>
#include <cstring>

#include "base/kvmessagebox.h"
#include "measure/kvviewprompt.h"
#include "base/texttable.h"
#include "livestitch/kvprocessor.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvview.h"
#include "measure/kvviewgeometry.h"
#include "measure/kvviewhost.h"

KvStitchWidget::KvStitchWidget(KvView* page)
    : KvWidget(page)
    , m_noticeFont(QApplication::font())
{
    m_noticeFont.setPixelSize(32);
}

KvStitchWidget::~KvStitchWidget() = default;

void KvStitchWidget::showStitchImage(void* outData, int outW, int outH, int curW, int curH, int posX, int posY,
                                     int quality, float sharpness, bool bupdate, bool bsize)
{
    if (!m_processor || !outData)
        return;
    m_active = true;
    m_framePos = QPoint(posX, posY);
    m_frameSize = QSize(curW, curH);

    if (QSize(outW, outH) != m_imageSize || bsize) {
        setMosaicSize(outW, outH);
        emit canvasSizeChanged(m_scale);
    }

    switch (quality) {
    case eStitchMatched: m_frameColor = QColor(255, 255, 0); break;
    case eStitchLost: m_frameColor = QColor(255, 0, 0); break;
    default: m_frameColor = QColor(0, 255, 0); break;
    }

    m_sharpness = (sharpness - 0.01f) > 1e-6f ? sharpness : 0.0f;

    if (m_frameSize != QSize(0, 0) && m_framePos != QPoint(0, 0) && (bupdate || m_needsRefresh || m_track))
        refreshView(posX, posY, curW, curH);
    update();
}

void KvStitchWidget::refreshView(int posX, int posY, int curW, int curH)
{
    m_needsRefresh = false;
    const QRect previousViewport = m_viewport;
    const QPoint previousScroll = m_scroll;
    updateViewport(posX, posY, curW, curH);
    if (!m_viewport.isValid() || !(m_scale > 0))
        return;
    const int w = int(m_viewport.width() * m_scale);
    const int h = int(m_viewport.height() * m_scale);
    QImage view;
    if (w > 0 && h > 0)
        view = QImage(w, h, QImage::Format_RGB888);
    if (!view.isNull()
        && m_processor->canvas.copyRegion(view.bits(), w, h, m_viewport.left(), m_viewport.top(),
                                          m_viewport.width(), m_viewport.height())) {
        m_viewImage = view;
        return;
    }
    // The canvas is growing (or memory ran short): keep the previous view and
    // the viewport it belongs to, and fetch again with the next report.
    m_viewport = previousViewport;
    m_scroll = previousScroll;
    m_needsRefresh = true;
}

void KvStitchWidget::updateViewport(int posX, int posY, int curW, int curH)
{
    if (!(m_scale > 0))
        return;
    const int mosaicW = m_imageSize.width();
    const int mosaicH = m_imageSize.height();
    if (mosaicW <= 0 || mosaicH <= 0) {
        m_viewport = QRect();
        return;
    }
    const int viewW = int(width() / m_scale);
    const int viewH = int(height() / m_scale);

    int left, top;
    if (m_track) {
        left = posX + curW / 2 - viewW / 2;
        top = posY + curH / 2 - viewH / 2;
    } else {
        left = mosaicW / 2 - viewW / 2 + m_scroll.x();
        top = mosaicH / 2 - viewH / 2 + m_scroll.y();
    }

    const auto clampAxis = [](int start, int view, int mosaic, int& a, int& b) {
        if (view > 0 && view <= mosaic) {
            start = qMax(start, 0);
            if (start + view > mosaic)
                start = mosaic - view;
            a = start;
            b = start + view - 1;
        } else {
            a = 0;
            b = mosaic - 1;
        }
    };
    int x1, x2, y1, y2;
    clampAxis(left, viewW, mosaicW, x1, x2);
    clampAxis(top, viewH, mosaicH, y1, y2);
    m_viewport = QRect(QPoint(x1, y1), QPoint(x2, y2));

    if (m_track) {
        m_scroll = QPoint((x1 + x2) / 2 - m_imageOffset.x(), (y1 + y2) / 2 - m_imageOffset.y());
        // The scroll bars answer by setting the offset they can show; the
        // position that follows the frame is put back afterwards.
        const QPoint follow = m_scroll;
        emit changeHorScrollValue(follow.x() / 10);
        emit changeVerScrollValue(follow.y() / 10);
        m_scroll = follow;
    }
}

void KvStitchWidget::setMosaicSize(int width, int height)
{
    m_imageSize = QSize(width, height);
    m_imageOffset = QPoint((width - 1) / 2, (height - 1) / 2);
    setCurrentBounds(QSizeF(width, height));
    if (m_active)
        m_scroll = QPoint(m_frameSize.width() / 2 + m_framePos.x() - width / 2,
                          m_frameSize.height() / 2 + m_framePos.y() - height / 2);
    else
        m_scroll = QPoint(0, 0);
}

void KvStitchWidget::setTrackMode(bool on)
{
    m_track = on;
    if (m_active)
        m_needsRefresh = true;
    emit trackModeChanged(on);
}

void KvStitchWidget::setScale(double s)
{
    if (!(s > 0) || qAbs(s - m_scale) <= 1e-6)
        return;
    m_scale = s;
    if (m_active)
        m_needsRefresh = true;
    else
        update();
}

void KvStitchWidget::setScrollX(int x)
{
    if (m_active) {
        // In track mode the view follows the frame, whatever the bar says.
        if (!m_track)
            m_scroll.setX(x);
        m_needsRefresh = true;
        return;
    }
    setHorizontalOffset(x);
}

void KvStitchWidget::setScrollY(int y)
{
    if (m_active) {
        if (!m_track)
            m_scroll.setY(y);
        m_needsRefresh = true;
        return;
    }
    setVerticalOffset(y);
}

void KvStitchWidget::updateMosaic(const uchar* data, int width, int height)
{
    if (!m_active || !m_viewport.isValid() || !data || width <= 0 || height <= 0)
        return;
    if (m_liveFrame.isNull() || m_liveFrame.size() != QSize(width, height)) {
        m_liveFrame = QImage(width, height, QImage::Format_RGB888);
        if (m_liveFrame.isNull())
            return;
    }
    const qsizetype frameStride = frameStride24(width);
    const qsizetype stride = m_liveFrame.bytesPerLine();
    const size_t row = size_t(qMin<qsizetype>(qsizetype(3) * width, qMin(stride, frameStride)));
    uchar* bits = m_liveFrame.bits();
    for (int y = 0; y < height; ++y)
        std::memcpy(bits + y * stride, data + y * frameStride, row);
    update();
}

bool KvStitchWidget::hasMosaic() const
{
    if (m_processor)
        return m_processor->canvas.blendedCount() > 0;
    return !m_image.isNull();
}

void KvStitchWidget::finishStitch()
{
    m_needsRefresh = false;
    m_active = false;
    m_track = false;
    emit trackModeChanged(false);

    // Shapes drawn over the live view do not belong to the finished mosaic.
    if (m_manager) {
        m_manager->destroyShapes();
        m_manager->undoStack()->clear();
    }
    m_viewImage = QImage();
    m_liveFrame = QImage();
    m_uncovered = QRegion();
    m_viewport = QRect();

    CKvProcessor* processor = m_processor;
    m_processor = nullptr;
    if (!processor) {
        update();
        return;
    }
    // Once stopped, every frame the processor queued is blended. What was
    // stitched is the canvas's to tell, not the reports': they reach the
    // canvas queued, only while its page is current, and the last ones may
    // still wait behind whatever ended the run (an unplug, an error).
    processor->stop();
    int x = 0, y = 0, w = 0, h = 0;
    processor->getMosaicRect(x, y, w, h);
    if (processor->canvas.blendedCount() == 0 || w <= 0 || h <= 0) {
        // Nothing stitched: an empty page, without the scroll bars of the
        // canvas it was waiting on.
        setMosaicSize(0, 0);
        emit canvasSizeChanged(m_scale);
        update();
        return;
    }

    setMosaicSize(w, h);
    m_image = QImage(w, h, QImage::Format_RGB888);
    // A mosaic that cannot be held or copied is reported, never shown as an
    // empty picture that could be saved for the real one.
    if (m_image.isNull() || !processor->canvas.copyRegion(m_image.bits(), w, h, x, y, w, h)) {
        m_image = QImage();
        update();
        KvViewHost* host = KvViewHost::instance();
        KvViewPrompt::ask(host ? host->hostWindow() : this, textById("ids_stitchfail"), MSG_OK, MSG_OK);
        return;
    }
    markUncovered(processor, x, y, w, h);
    emit canvasSizeChanged(m_scale);
    update();
}

void KvStitchWidget::markUncovered(CKvProcessor* processor, int x, int y, int w, int h)
{
    m_uncovered = QRegion();
    QImage coverage(w, h, QImage::Format_Grayscale8);
    if (coverage.isNull()
        || !processor->canvas.copyCoverage(coverage.bits(), coverage.bytesPerLine(), x, y, w, h))
        return;
    // Rows of uncovered runs, merged with the row above where they repeat.
    QVector<QRect> rects;
    QVector<QRect> band;
    QVector<QPair<int, int>> runs, last;
    const QRgb plain = qRgb(255, 255, 255);
    for (int row = 0; row <= h; ++row) {
        runs.clear();
        if (row < h) {
            const uchar* c = coverage.constScanLine(row);
            for (int col = 0; col < w;) {
                if (c[col]) {
                    ++col;
                    continue;
                }
                const int start = col;
                while (col < w && !c[col])
                    m_image.setPixel(col++, row, plain);
                runs.append({ start, col - start });
            }
        }
        if (runs != last) {
            rects += band;
            band.clear();
            for (const auto& r : runs)
                band.append(QRect(r.first, row, r.second, 1));
            last = runs;
        } else {
            for (QRect& r : band)
                r.setHeight(r.height() + 1);
        }
    }
    if (!rects.isEmpty())
        m_uncovered.setRects(rects.constData(), rects.size());
}

#include "moc_kvstitchwidget.cpp"
