/*
 * Shows one still image as a page by passing most page calls on to a canvas widget. The canvas
 * exists from the constructor to the destructor, so the forwarding methods use it without a check.
 * The page itself keeps only the file path and the unsaved flag; together with the canvas's undo
 * stack they decide whether it counts as modified and where it is saved.
 */
#include "measure/kvimageview.h"

#include <QHBoxLayout>
#include <QUndoStack>

#include "base/texthelpers.h"
#include "base/texttable.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvviewhost.h"


KvImageView::KvImageView(bool unsaved, QWidget* parent)
    : KvView(parent)
    , m_unsaved(unsaved)
{
    m_canvas = new KvPresentWidget(false, this);
    canvasRow()->insertWidget(0, m_canvas);
    connect(m_canvas, &KvWidget::postCustomMsg, this, &KvView::customMeasureMsg);
    connect(m_canvas, &KvWidget::postProMsg, this, &KvView::profileMsg);
    // Passes undo changes on to whoever watches the page; the destructor cuts this link before the
    // canvas goes.
    if (QUndoStack* stack = m_canvas->undoStack())
        connect(stack, &QUndoStack::canUndoChanged, this, &KvView::canUndoChanged);
}

KvImageView::~KvImageView()
{
    // The canvas goes first, while this is still a whole page, and without
    // telling the page about the undo stack it takes with it.
    if (QUndoStack* stack = m_canvas->undoStack())
        stack->disconnect(this);
    m_canvas->disconnect(this);
    delete m_canvas;
    m_canvas = nullptr;
}

void KvImageView::resetImage(int width, int height) { m_canvas->resetImage(width, height); }
void KvImageView::activate() { m_canvas->activate(); }
KvMeasureManager* KvImageView::measureManager() { return m_canvas->measureManager(); }
QPointF KvImageView::viewOrigin() const { return m_canvas->viewOrigin(); }

QString KvImageView::resolutionText() const
{
    double resolution = 0;
    if (KvMeasureManager* m = m_canvas->measureManager())
        resolution = m->resolution();
    // A missing manager leaves the resolution at 0, which reads "NA" like any value not above
    // zero; 0.5 reads "0.50".
    const QString number = resolution > 0 ? QString::number(resolution, 'f', 2) : QStringLiteral("NA");
    return textById("ids_res") + QStringLiteral(": ") + number + QLatin1Char(' ') + textById("IDD_CALIBRATE.pm");
}

bool KvImageView::isModified() const
{
    const QUndoStack* stack = m_canvas->undoStack();
    return m_unsaved || (stack && stack->canUndo());
}

double KvImageView::scale() const { return m_canvas->scale(); }
// Live frames are ignored: the page keeps the image it was given.
void KvImageView::updateFrame(const uchar*, int, int) {}
eViewType KvImageView::viewType() const { return eImageView; }
// A deep copy, so the caller's image shares no pixels with the canvas.
QImage KvImageView::image() const { return m_canvas->currentImage().copy(); }

bool KvImageView::canEmbedMeasurements() const
{
    if (filePath.isEmpty())
        return true;
    // For "scan.fits" the text after the last dot is "fits" and the answer is false. Without a dot
    // the whole path is compared.
    const int dot = filePath.lastIndexOf('.');
    const QString suffix = dot < 0 ? filePath : filePath.mid(dot + 1);
    return suffix != QLatin1String("fits");
}

// True means the page may close. Without saving that is immediate; otherwise saveTo has to return
// a path, since an empty one keeps the page open.
bool KvImageView::closeRequest(bool save)
{
    if (!save)
        return true;
    KvViewHost* host = KvViewHost::instance();
    // Without a host the measurements are saved along with the image.
    const bool withLayer = host ? host->layerMode() : true;
    // A save that failed or was cancelled keeps the page.
    return !saveTo(false, withLayer).isEmpty();
}

void KvImageView::setWatermark(const QString& text) { m_canvas->setWatermark(text); }
QString KvImageView::watermark() const { return m_canvas->watermark(); }

QString KvImageView::savePath()
{
    // Saving goes back to the page's own file only if its suffix is that of an image; otherwise
    // the base class supplies the path.
    if (!filePath.isEmpty() && isImageSuffix(filePath))
        return filePath;
    return KvView::savePath();
}

void KvImageView::setScale(const double& s) { m_canvas->setScale(s); }
QSize KvImageView::canvasSize() const { return m_canvas->size(); }
QSize KvImageView::imageSize() const { return m_canvas->imageSize(); }

QString KvImageView::saveFailureText(const QString& path) const { return m_canvas->saveFailureText(path); }

bool KvImageView::saveImage(const QString& path, const bool& withLayer)
{
    // Flag and path change only after the canvas has written the file, so a failed save leaves the
    // page unsaved and tied to its former file.
    if (!m_canvas->saveImage(path, withLayer))
        return false;
    m_unsaved = false;
    filePath = path;
    return true;
}

void KvImageView::setVerticalOffset(const int& y) { m_canvas->setVerticalOffset(y); }
void KvImageView::setHorizontalOffset(const int& x) { m_canvas->setHorizontalOffset(x); }
QPoint KvImageView::scrollPosition() const { return m_canvas->scrollPosition(); }
void KvImageView::setImage(const QImage& image) { m_canvas->setImage(image); }

#include "moc_kvimageview.cpp"
