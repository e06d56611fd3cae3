/*
 * Puts a live canvas into the page frame and passes the page operations on to it. The constructor
 * creates the canvas and relays its signals as signals of the page, so listeners need to know only
 * the page. The canvas lives from the constructor to the destructor, which is why the forwarding
 * methods use it without a null check.
 */
#include "measure/kvvideoview.h"

#include <QHBoxLayout>
#include <QUndoStack>

#include "measure/kvpresentwidget.h"

KvVideoView::KvVideoView(QWidget* parent)
    : KvView(parent)
{
    m_canvas = new KvPresentWidget(true, this);
    // Index 0 places the canvas left of the vertical bar, which the base constructor has already
    // put into this row.
    canvasRow()->insertWidget(0, m_canvas);
    connect(m_canvas, &KvWidget::postCustomMsg, this, &KvView::customMeasureMsg);
    connect(m_canvas, &KvWidget::postProMsg, this, &KvView::profileMsg);
    connect(m_canvas, &KvPresentWidget::auxRectChanged, this, &KvVideoView::auxRectChanged);
    connect(m_canvas, &KvPresentWidget::auxRectChangedFini, this, &KvVideoView::auxRectChangedFini);
    if (QUndoStack* stack = m_canvas->undoStack())
        connect(stack, &QUndoStack::canUndoChanged, this, &KvView::canUndoChanged);
}

KvVideoView::~KvVideoView()
{
    // The canvas goes first, while this is still a whole page, and without
    // telling the page about the undo stack it takes with it.
    if (QUndoStack* stack = m_canvas->undoStack())
        stack->disconnect(this);
    m_canvas->disconnect(this);
    // Deleting a child widget also takes it off its parent's list, so the QWidget destructor does
    // not delete it a second time.
    delete m_canvas;
    m_canvas = nullptr;
}

void KvVideoView::resetImage(int width, int height) { m_canvas->resetImage(width, height); }
void KvVideoView::activate() { m_canvas->activate(); }
KvMeasureManager* KvVideoView::measureManager() { return m_canvas->measureManager(); }
QPointF KvVideoView::viewOrigin() const { return m_canvas->viewOrigin(); }
bool KvVideoView::canQuickSave() const { return true; }
double KvVideoView::scale() const { return m_canvas->scale(); }

void KvVideoView::updateFrame(const uchar* data, int width, int height)
{
    m_canvas->updateFrame(data, width, height);
}

bool KvVideoView::updateRawFrame(const uchar* raw, int width, int height)
{
    m_canvas->updateRawFrame(raw, width, height);
    // True says that this page takes raw frames, not that this frame was shown.
    return true;
}

eViewType KvVideoView::viewType() const { return eVideoView; }

// The save wish is ignored. The signal goes out before the answer, so directly connected slots run
// while the caller still waits for it.
bool KvVideoView::closeRequest(bool)
{
    // The live page holds nothing to save; its closing closes the camera.
    emit close(viewType());
    return true;
}

void KvVideoView::setWatermark(const QString& text) { m_canvas->setWatermark(text); }
QString KvVideoView::watermark() const { return m_canvas->watermark(); }
void KvVideoView::setScale(const double& s) { m_canvas->setScale(s); }
// This is the widget's size, not the image's; the base class divides it by the scale before
// comparing it with imageSize.
QSize KvVideoView::canvasSize() const { return m_canvas->size(); }
QSize KvVideoView::imageSize() const { return m_canvas->imageSize(); }
// The scroll bar slots of KvView call the two offset setters with ten times the bar's value.
void KvVideoView::setVerticalOffset(const int& y) { m_canvas->setVerticalOffset(y); }
void KvVideoView::setHorizontalOffset(const int& x) { m_canvas->setHorizontalOffset(x); }
QPoint KvVideoView::scrollPosition() const { return m_canvas->scrollPosition(); }
void KvVideoView::setImage(const QImage& image) { m_canvas->setImage(image); }

void KvVideoView::setAuxRect(eAuxRectType type, const QRect& rect)
{
    m_canvas->setAuxRect(type, rect);
}

void KvVideoView::setAuxRectVisible(eAuxRectType type, bool hidden)
{
    m_canvas->setAuxRectVisible(type, hidden);
}

#include "moc_kvvideoview.cpp"
