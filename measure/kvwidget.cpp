/*
 * Holds the canvas's image, scroll position and centre offset, and passes its manager's messages
 * on to the page. The bounds that limit the shapes are process-wide: createImage publishes them
 * only when its page is current, and activate sets them again when a page takes over. Painting is
 * empty at this level.
 */
#include "measure/kvwidget.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>

#include "measure/kvviewgeometry.h"

KvWidget::KvWidget(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    createManager();
}

KvWidget::~KvWidget()
{
    destroyManager();
}

QPointF KvWidget::mapToImage(const QPointF& widgetPoint) const
{
    // The clamp uses the process-wide bounds, not m_imageSize, so activate has to run for this
    // page before its points are mapped.
    return KvViewGeometry::mapToImage(widgetPoint, size(), m_scale, m_scroll, m_imageOffset, currentBounds());
}

void KvWidget::setHorizontalOffset(int x)
{
    m_scroll.setX(x);
    update();
}

void KvWidget::setVerticalOffset(int y)
{
    m_scroll.setY(y);
    update();
}

void KvWidget::setWatermark(const QString& text)
{
    m_watermark = text;
    update();
}

void KvWidget::activate()
{
    // The size starts as -1 x -1, so a canvas that has had no image yet leaves the bounds alone; 0
    // x 0 does pass and empties them.
    if (m_imageSize.width() < 0 || m_imageSize.height() < 0)
        return;
    const QSizeF bounds = currentBounds();
    if (qRound(bounds.width()) != m_imageSize.width() || qRound(bounds.height()) != m_imageSize.height())
        setCurrentBounds(QSizeF(m_imageSize));
}

bool KvWidget::isOnCurrentPage() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* page = qobject_cast<KvView*>(w))
            return page->isCurrentPage();
    // A canvas outside any KvView counts as current and so may publish its bounds.
    return true;
}

void KvWidget::publishBounds() const
{
    if (isOnCurrentPage())
        setCurrentBounds(QSizeF(m_imageSize));
}

void KvWidget::createImage(const QSize& size)
{
    const QSize s(qMax(0, size.width()), qMax(0, size.height()));
    m_image = QImage(s, QImage::Format_RGB888);
    if (!m_image.isNull())
        m_image.fill(QColor(171, 171, 171));
    // An image too large to allocate leaves an empty canvas, which takes
    // no frames.
    m_imageSize = m_image.isNull() ? QSize(0, 0) : s;
    // A 640 x 480 image gets the offset (319, 239), so with scroll (0, 0) that pixel lies at the
    // widget centre.
    m_imageOffset = KvViewGeometry::imageCentre(s);
    m_scroll = QPoint(0, 0);
    // Has to follow the assignment of m_imageSize, which is what gets published.
    publishBounds();
}

void KvWidget::onRecvMeasureMsg(eMMsg msg, int v1, int v2)
{
    switch (msg) {
    case eMMsgNone:
        return;
    case eMMsgRefresh:
    case eMMsgCurrentChanged:
        update();
        emit postCustomMsg(msg, v1);
        return;
    case eMMsgCursor:
        // v1 names the cursor family and v2 the cursor in it. The range check keeps the cast
        // within Qt's enum, and BitmapCursor is left out because it needs a pixmap. A pair that
        // matches nothing leaves the cursor unchanged.
        if (v1 == eCursorOwn && v2 == eCursorMoveShape)
            setCursor(QCursor(QPixmap(QStringLiteral(":/images/dragMoveCursor.png")), 12, 10));
        else if (v1 == eCursorOwn && v2 == eCursorMoveLabel)
            setCursor(QCursor(QPixmap(QStringLiteral(":/images/labelMoveCursor.png"))));
        else if (v1 == eCursorOwn && v2 == eCursorNormal)
            setCursor(Qt::ArrowCursor);
        else if (v1 == eCursorShape && v2 >= 0 && v2 <= int(Qt::LastCursor) && v2 != int(Qt::BitmapCursor))
            setCursor(Qt::CursorShape(v2));
        return;
    default:
        emit postCustomMsg(msg, v1);
        return;
    }
}

void KvWidget::onRecvProfileMsg(QPointF, QPointF) {}

void KvWidget::paintEvent(QPaintEvent*) {}

#include "moc_kvwidget.cpp"
