/*
 * Joins the page, with its scroll bars and saved state, to the canvas that holds and draws the
 * mosaic. Reports and live frames go straight down to the canvas, while changes of track mode,
 * size and scroll position come back as signals. A processor has to be lent before the first
 * report, since the canvas drops reports without one; setRunning(false) then makes the canvas stop
 * it and take over what was stitched. Reports, the end of a run and a successful save each check
 * the modified state again.
 */
#include "livestitch/kvstitchview.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QUndoStack>

#include <cmath>

#include "livestitch/kvstitchwidget.h"

KvStitchView::KvStitchView(QWidget* parent)
    : KvProView(parent)
{
    m_canvas = new KvStitchWidget(this);
    canvasRow()->insertWidget(0, m_canvas);
    connect(m_canvas, &KvStitchWidget::canvasSizeChanged, this, &KvStitchView::onCanvasSizeChanged);
    connect(m_canvas, &KvStitchWidget::trackModeChanged, this, &KvStitchView::onTrackModeChanged);
    connect(m_canvas, &KvStitchWidget::changeVerScrollValue, verticalBar(), &QScrollBar::setValue);
    connect(m_canvas, &KvStitchWidget::changeHorScrollValue, horizontalBar(), &QScrollBar::setValue);
    connect(m_canvas, &KvWidget::postCustomMsg, this, &KvView::customMeasureMsg);
    connect(m_canvas, &KvWidget::postProMsg, this, &KvView::profileMsg);
    // Has to follow the connections above: the signal it emits is what disables the scroll bars at
    // the start.
    m_canvas->setTrackMode(true);
    if (QUndoStack* stack = m_canvas->undoStack())
        connect(stack, &QUndoStack::canUndoChanged, this, &KvView::canUndoChanged);
}

void KvStitchView::setProcessor(CKvProcessor* processor) { m_canvas->setProcessor(processor); }

void KvStitchView::showStitchImage(void* outData, int outW, int outH, int curW, int curH, int posX, int posY,
                                   int quality, float sharpness, bool bupdate, bool bsize)
{
    m_canvas->showStitchImage(outData, outW, outH, curW, curH, posX, posY, quality, sharpness, bupdate, bsize);
    noteModified();
}

void KvStitchView::setGrowing(bool growing)
{
    // A plain field that repaints nothing by itself, hence the update.
    m_canvas->growing = growing;
    m_canvas->update();
}

void KvStitchView::resetImage(int width, int height) { m_canvas->setMosaicSize(width, height); }
void KvStitchView::activate() { m_canvas->activate(); }
KvMeasureManager* KvStitchView::measureManager() { return m_canvas->measureManager(); }
QPointF KvStitchView::viewOrigin() const { return m_canvas->viewOrigin(); }
QString KvStitchView::resolutionText() const { return processResolutionText(); }

bool KvStitchView::isModified() const
{
    // A page without a mosaic, made or in the making, has nothing to save.
    if (!m_canvas->hasMosaic())
        return false;
    // While a processor is lent, one blended frame is enough to get here; after a save, an
    // undoable step makes the page modified again.
    const QUndoStack* stack = m_canvas->undoStack();
    return (stack && stack->canUndo()) || !isSaved();
}

void KvStitchView::noteModified()
{
    const bool modified = isModified();
    if (modified == m_modifiedShown)
        return;
    // Stored before the signal goes out, so a slot that leads back here finds the state already
    // noted and emits nothing twice.
    m_modifiedShown = modified;
    emit modifiedChanged(modified);
}

void KvStitchView::setRunning(const bool& running)
{
    const bool wasRunning = isRunning();
    KvProView::setRunning(running);
    // Only the end of a run fetches the final mosaic, and only once.
    if (!running && (wasRunning || m_canvas->processor())) {
        // This clears the lent processor, so a repeated setRunning(false), as closeRequest may
        // send, does not fetch again. A failed fetch leaves no mosaic, which the check below then
        // reports as unmodified.
        m_canvas->finishStitch();
        noteModified();
    }
}

double KvStitchView::scale() const { return m_canvas->scale(); }

void KvStitchView::updateFrame(const uchar* data, int width, int height)
{
    m_canvas->updateMosaic(data, width, height);
}

void KvStitchView::setScale(const double& s) { m_canvas->setScale(s); }
QSize KvStitchView::canvasSize() const { return m_canvas->size(); }
QSize KvStitchView::imageSize() const { return m_canvas->imageSize(); }

QSize KvStitchView::contentSize() const
{
    const QSize s = m_canvas->imageSize();
    if (!isRunning())
        return s;
    // A running page reports a quarter of the mosaic on each side, rounded to nearest: 4002 x 3000
    // gives 1001 x 750.
    return QSize(int(std::lround(s.width() / 4.0)), int(std::lround(s.height() / 4.0)));
}

QString KvStitchView::saveFailureText(const QString& path) const { return m_canvas->saveFailureText(path); }

bool KvStitchView::saveImage(const QString& path, const bool& withLayer)
{
    if (!m_canvas->saveImage(path, withLayer))
        return false;
    // Set first, because noteModified reads it through isModified.
    setSaved(true);
    noteModified();
    return true;
}

void KvStitchView::setVerticalOffset(const int& y) { m_canvas->setScrollY(y); }
void KvStitchView::setHorizontalOffset(const int& x) { m_canvas->setScrollX(x); }
QPoint KvStitchView::scrollPosition() const { return m_canvas->scrollPosition(); }

void KvStitchView::onTrackModeChanged(bool bTrack)
{
    verticalBar()->setEnabled(!bTrack);
    horizontalBar()->setEnabled(!bTrack);
}

void KvStitchView::onCanvasSizeChanged(double s)
{
    applyScale(s);
    emit canvChanged();
}

#include "moc_kvstitchview.cpp"
