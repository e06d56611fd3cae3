/*
 * Hands the page's calls on to one canvas widget, from images and scrolling to measuring, and
 * wires the canvas's signals to those of the page. Live frames and fused results come in by
 * separate calls, updateFrame() and showEdfImage(), and take separate ways through the canvas. The
 * page's saved state is kept apart from the canvas: saveImage() sets it, and isModified() reads it
 * together with the undo stack.
 */
#include "edf/kvedfview.h"

#include "edf/pyrfuser.h"

#include <QHBoxLayout>
#include <QUndoStack>

#include "edf/kvedfwidget.h"

KvEdfView::KvEdfView(QWidget* parent, ePOS corner)
    : KvProView(parent)
{
    m_canvas = new KvEdfWidget(this, corner);
    canvasRow()->insertWidget(0, m_canvas);
    connect(m_canvas, &KvWidget::postCustomMsg, this, &KvView::customMeasureMsg);
    connect(m_canvas, &KvWidget::postProMsg, this, &KvView::profileMsg);
    if (QUndoStack* stack = m_canvas->undoStack())
        connect(stack, &QUndoStack::canUndoChanged, this, &KvView::canUndoChanged);
}

KvEdfView::~KvEdfView()
{
    // Frees only the set parked between series; a fuser that is still alive keeps the buffers it
    // works on.
    CPyrFuser::dropSpare();
}

void KvEdfView::showEdfImage(const uchar* data, int width, int height)
{
    m_canvas->showResult(data, width, height);
}

void KvEdfView::resetImage(int width, int height) { m_canvas->resetImage(width, height); }
void KvEdfView::activate() { m_canvas->activate(); }
KvMeasureManager* KvEdfView::measureManager() { return m_canvas->measureManager(); }
QPointF KvEdfView::viewOrigin() const { return m_canvas->viewOrigin(); }
QString KvEdfView::resolutionText() const { return processResolutionText(); }

bool KvEdfView::isModified() const
{
    const QUndoStack* stack = m_canvas->undoStack();
    // Either reason is enough: an unsaved image counts as modified even with no stack or an empty
    // one.
    return (stack && stack->canUndo()) || !isSaved();
}

void KvEdfView::setRunning(const bool& running)
{
    KvProView::setRunning(running);
    // The canvas clears its undo stack here, which can make this page emit canUndoChanged.
    m_canvas->setRunning(running);
}

double KvEdfView::scale() const { return m_canvas->scale(); }

void KvEdfView::updateFrame(const uchar* data, int width, int height)
{
    m_canvas->updateFrame(data, width, height);
}

void KvEdfView::setScale(const double& s) { m_canvas->setScale(s); }
QSize KvEdfView::canvasSize() const { return m_canvas->size(); }
QSize KvEdfView::imageSize() const { return m_canvas->imageSize(); }

QString KvEdfView::saveFailureText(const QString& path) const { return m_canvas->saveFailureText(path); }

bool KvEdfView::saveImage(const QString& path, const bool& withLayer)
{
    if (!m_canvas->saveImage(path, withLayer))
        return false;
    setSaved(true);
    return true;
}

void KvEdfView::setVerticalOffset(const int& y) { m_canvas->setVerticalOffset(y); }
void KvEdfView::setHorizontalOffset(const int& x) { m_canvas->setHorizontalOffset(x); }
QPoint KvEdfView::scrollPosition() const { return m_canvas->scrollPosition(); }

#include "moc_kvedfview.cpp"
