/*
 * Frames a canvas with two scroll bars and keeps zoom, bars and canvas in step. A new zoom goes to
 * the subclass through setScale, then applyScale reads the sizes and scroll position back and lays
 * out each bar. A moved bar goes the other way, through its slot to the offset setters. The
 * one-line virtuals are neutral defaults for pages that lack the feature.
 */
#include "measure/kvview.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "base/appglobals.h"
#include "measure/kvviewgeometry.h"
#include "measure/kvviewhost.h"

KvView::KvView(QWidget* parent)
    : QWidget(parent)
{
    // Queued connections can carry these enums only once they are registered under their names.
    qRegisterMetaType<eViewType>("eViewType");
    qRegisterMetaType<eAuxRectType>("eAuxRectType");

    m_verBar = new QScrollBar(Qt::Vertical, this);
    m_horBar = new QScrollBar(Qt::Horizontal, this);
    for (QScrollBar* bar : { m_verBar, m_horBar }) {
        // With tracking on, valueChanged comes during a drag, so the image follows the slider.
        bar->setTracking(true);
        bar->hide();
    }
    m_verBar->setFixedWidth(dpiScaled(14));
    m_horBar->setFixedHeight(dpiScaled(14));

    m_topRow = new QHBoxLayout;
    m_topRow->addWidget(m_verBar);
    m_topRow->setSpacing(2);
    m_topRow->setContentsMargins(0, 0, 0, 0);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_horBar);
    // The right margin ends the horizontal bar short of the corner below the vertical one.
    bottomRow->setContentsMargins(0, 0, m_verBar->sizeHint().width(), 0);

    auto* page = new QVBoxLayout(this);
    page->setSpacing(2);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(m_topRow);
    page->addLayout(bottomRow);

    connect(m_verBar, &QScrollBar::valueChanged, this, &KvView::onVerScrollBarChanged);
    connect(m_horBar, &QScrollBar::valueChanged, this, &KvView::onHorScrollBarChanged);
}

KvView::~KvView() = default;

void KvView::resetImage(int, int) {}
void KvView::activate() {}
KvMeasureManager* KvView::measureManager() { return nullptr; }
QPointF KvView::viewOrigin() const { return QPointF(0, 0); }

// The result is in image pixels. A canvas 800 wide at scale 0.5 covers 1600 of them, so an image
// 4000 wide gives 1600 and one 1200 wide gives 1200.
double KvView::visibleImageWidth() const
{
    const double s = scale();
    const double canvasWidth = s > 0 ? canvasSize().width() / s : canvasSize().width();
    return qMin(double(imageSize().width()), canvasWidth);
}

QString KvView::imageSizeText() const
{
    const QSize s = imageSize();
    if (s.width() <= 0 || s.height() <= 0)
        return QString();
    return QString::number(s.width()) + QStringLiteral(" x ") + QString::number(s.height());
}

QString KvView::resolutionText() const { return QString(); }
bool KvView::isModified() const { return false; }
bool KvView::canQuickSave() const { return false; }
void KvView::setRunning(const bool& running) { m_running = running; }
double KvView::scale() const { return 1.0; }
bool KvView::updateRawFrame(const uchar*, int, int) { return false; }
QImage KvView::image() const { return QImage(); }
bool KvView::canEmbedMeasurements() const { return true; }
// A page that does not override this never holds its tab open.
bool KvView::closeRequest(bool) { return true; }
void KvView::setWatermark(const QString&) {}
QString KvView::watermark() const { return QString(); }
void KvView::setScale(const double&) {}
QSize KvView::canvasSize() const { return QSize(-1, -1); }
QSize KvView::imageSize() const { return QSize(-1, -1); }
QSize KvView::contentSize() const { return imageSize(); }
bool KvView::saveImage(const QString&, const bool&) { return false; }
void KvView::setVerticalOffset(const int&) {}
void KvView::setHorizontalOffset(const int&) {}
QPoint KvView::scrollPosition() const { return QPoint(0, 0); }
void KvView::setImage(const QImage&) {}
void KvView::setAuxRect(eAuxRectType, const QRect&) {}
void KvView::setAuxRectVisible(eAuxRectType, bool) {}

void KvView::fitToWindow()
{
    // The result is a position in the zoom table, whose entries are percentages; a negative one
    // means no fit and leaves the page as it was.
    const int index = KvViewGeometry::fitIndex(contentSize(), canvasSize());
    if (index < 0)
        return;
    m_fitted = true;
    const double s = kv::kZoomTable[index] / 100.0;
    if (s > 0) {
        // The canvas takes the scale first, because applyScale asks it for its scroll position,
        // which can depend on the zoom.
        setScale(s);
        applyScale(s);
    }
    emit scaleIndexChanged(index);
}

// This returns a table index while setScaleIndex takes a percentage, so the result of one must not
// be passed to the other.
int KvView::scaleIndex() const
{
    return KvViewGeometry::scaleIndex(scale());
}

// 150 sets the scale 1.5; zero and negative values change nothing. Unlike fitToWindow, this sends
// no scaleIndexChanged.
void KvView::setScaleIndex(int percent)
{
    if (percent == 0)
        return;
    const double s = percent / 100.0;
    if (s > 0) {
        setScale(s);
        applyScale(s);
    }
}

void KvView::layoutBar(QScrollBar* bar, int imageExtent, int canvasExtent, double s, int scrollOffset,
                       bool horizontal)
{
    const KvViewGeometry::Axis axis = KvViewGeometry::scrollAxis(imageExtent, canvasExtent, s, scrollOffset);
    if (axis.shown) {
        // A narrower range can clamp the bar's value. That change, like setValue, runs the bar's
        // slot, which writes the offset back to the canvas.
        bar->setRange(axis.minimum, axis.maximum);
        if (bar->value() != axis.value)
            bar->setValue(axis.value);
        bar->show();
    } else {
        // Without a bar the user could not scroll a shifted image back, so the offset returns to
        // zero.
        if (horizontal)
            setHorizontalOffset(0);
        else
            setVerticalOffset(0);
        bar->hide();
    }
}

void KvView::applyScale(double s)
{
    // Written this way, the test also turns away a NaN, which s <= 0 would let through.
    if (!(s > 0))
        return;
    const QSize canvas = canvasSize();
    const QSize img = imageSize();
    // The position is read once, before the first bar is laid out, since layoutBar can move the
    // canvas.
    const QPoint scroll = scrollPosition();
    layoutBar(m_horBar, img.width(), canvas.width(), s, scroll.x(), true);
    layoutBar(m_verBar, img.height(), canvas.height(), s, scroll.y(), false);
}

void KvView::onVerScrollBarChanged(int y)
{
    // One bar step stands for ten units of offset: the value 7 scrolls to 70.
    setVerticalOffset(10 * y);
}

void KvView::onHorScrollBarChanged(int x)
{
    setHorizontalOffset(10 * x);
}

void KvView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize changes what fits but not the zoom, so only the bars are laid out again, even on a
    // fitted page.
    const double s = scale();
    if (s > 0)
        applyScale(s);
}

void KvView::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event travels on to the parent widget; an accepted one ends here.
    if (event->angleDelta().y() == 0)
        event->accept();
    else
        event->ignore();
}

bool KvView::isCurrentPage() const
{
    // When there is a host, its answer decides, even for a page that sits in a stack.
    if (KvViewHost* host = KvViewHost::instance())
        return host->currentView() == this;
    // Without a main window: a page inside a tab stack is current when it is
    // the stack's shown page; a page on its own is its own current page.
    if (auto* stack = qobject_cast<QStackedWidget*>(parentWidget()))
        return stack->currentWidget() == this;
    return true;
}

#include "moc_kvview.cpp"
