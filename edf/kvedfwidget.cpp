/*
 * Holds the live inset as the only item of a layout over the canvas and moves it by changing that
 * item's alignment. Live frames go to the inset, fused results to the base class. A drag arrives
 * as signals from the inset: while it runs they set the preview rectangle that paintEvent() tints,
 * and at its end they clear it and realign the inset.
 */
#include "edf/kvedfwidget.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QUndoStack>

#include "base/appglobals.h"
#include "measure/kvview.h"

KvEdfWidget::KvEdfWidget(KvView* page, ePOS corner)
    : KvPresentWidget(false, page)
{
    // The inset starts where it is shown, so that a click on it without a
    // drag leaves it in its corner.
    m_inset = new KvAdditionWidget(nullptr, corner);
    m_inset->setFixedWidth(dpiScaled(300));

    m_layout = new QHBoxLayout;
    m_layout->addWidget(m_inset, 0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // setLayout() makes this widget the inset's parent, which the inset needs to find its corners.
    setLayout(m_layout);

    alignInset(corner);

    connect(m_inset, &KvAdditionWidget::regionWillChange, this, &KvEdfWidget::onAdditionRegionWillChange);
    connect(m_inset, &KvAdditionWidget::regionDidChange, this, &KvEdfWidget::onAdditionRegionDidChange);
}

KvEdfWidget::~KvEdfWidget()
{
    delete m_inset;
    m_inset = nullptr;
}

void KvEdfWidget::alignInset(ePOS corner)
{
    Qt::Alignment a;
    switch (corner) {
    case ePosTopLeft: a = Qt::AlignLeft | Qt::AlignTop; break;
    case ePosTopRight: a = Qt::AlignRight | Qt::AlignTop; break;
    case ePosBottomRight: a = Qt::AlignRight | Qt::AlignBottom; break;
    // Any other value, ePosNone included, ends at bottom left, and m_alignedCorner records that
    // corner rather than the value passed in.
    default: a = Qt::AlignLeft | Qt::AlignBottom; corner = ePosBottomLeft; break;
    }
    m_alignedCorner = corner;
    m_layout->setAlignment(m_inset, a);
    m_layout->invalidate();
}

void KvEdfWidget::updateFrame(const uchar* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return;
    // minimumWidth() gives the fixed width even before the first layout. For a 2000 x 1500 frame,
    // an inset 300 wide becomes 300 * 1500 / 2000 = 225 high.
    m_inset->setFixedHeight(int(qint64(m_inset->minimumWidth()) * height / width));
    m_inset->setImage(data, width, height);
}

void KvEdfWidget::showResult(const uchar* data, int width, int height)
{
    KvPresentWidget::updateFrame(data, width, height);
}

void KvEdfWidget::setRunning(bool running)
{
    m_inset->setVisible(running);
    if (QUndoStack* stack = undoStack())
        stack->clear();
}

void KvEdfWidget::onAdditionRegionWillChange(QRect rect)
{
    m_preview = rect;
    update();
}

void KvEdfWidget::onAdditionRegionDidChange(ePOS position)
{
    m_preview = QRect();
    update();
    alignInset(position);
}

void KvEdfWidget::paintEvent(QPaintEvent* event)
{
    // The base paints first so that the tint lies over the image; the inset, a child widget, is
    // drawn above both.
    KvPresentWidget::paintEvent(event);
    if (!m_preview.isValid())
        return;
    QPainter painter(this);
    painter.setOpacity(120.0 / 255.0);
    painter.fillRect(m_preview, QColor(102, 102, 102));
}

#include "moc_kvedfwidget.cpp"
