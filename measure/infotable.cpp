/*
 * Tells single clicks from double clicks and reports either with its cell. A press only notes the
 * cell and position and starts a timer, without calling the base class, so it does not select by
 * itself. If no double click stops the timer, onSingleClicked selects the row or, on the row
 * already current, starts editing the cell. Scrolling, resizing and showing are passed on as
 * viewChanged.
 */
#include "measure/infotable.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>

#include "measure/kvmeasureitem.h"

InfoTable::InfoTable(const QStringList& captions, bool rowForm, QWidget* parent)
    : QTableWidget(parent)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &InfoTable::onSingleClicked);

    // The header that stays visible in the chosen form; it gets the common styling at the end.
    QHeaderView* shown = nullptr;
    if (rowForm) {
        setColumnCount(captions.size());
        setHorizontalHeaderLabels(captions);
        verticalHeader()->hide();
        setShowGrid(false);
        shown = horizontalHeader();
    } else {
        setRowCount(captions.size());
        setColumnCount(1);
        setVerticalHeaderLabels(captions);
        for (int i = 0; i < captions.size(); ++i) {
            if (QTableWidgetItem* item = verticalHeaderItem(i))
                item->setTextAlignment(Qt::AlignCenter);
        }
        verticalHeader()->setDefaultSectionSize(26);
        horizontalHeader()->setStretchLastSection(true);
        horizontalHeader()->hide();
        setShowGrid(true);
        shown = verticalHeader();
    }
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The table's own editors stay off, because the cell widgets do their own editing.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    shown->setFrameShape(QFrame::NoFrame);
    shown->setHighlightSections(false);
}

void InfoTable::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->pos();
    m_pressModifiers = event->modifiers();
    m_pressed = indexAt(m_pressPos);
    // A press outside the cells clears the current row and starts no timer.
    if (!m_pressed.isValid() || m_pressPos == QPoint(0, 0)) {
        setCurrentCell(-1, -1);
        return;
    }
    // Other buttons only record the press, so they lead to no single-click signal.
    if (event->button() == Qt::LeftButton)
        m_timer->start(200);
}

void InfoTable::mouseDoubleClickEvent(QMouseEvent*)
{
    // The first press of the pair started the timer; left running, it would report a single click
    // as well.
    m_timer->stop();
    if (!m_pressed.isValid())
        return;
    setCurrentIndex(m_pressed);
    emit tableCellDoubleClicked(m_pressed);
}

void InfoTable::scrollContentsBy(int dx, int dy)
{
    // The base class scrolls first, so that receivers of viewChanged find the new rows in view.
    // Sideways scrolling leaves the rows the same and is not reported.
    QTableWidget::scrollContentsBy(dx, dy);
    if (dy != 0)
        emit viewChanged();
}

void InfoTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    emit viewChanged();
}

void InfoTable::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    emit viewChanged();
}

void InfoTable::onSingleClicked()
{
    m_timer->stop();
    // A later press outside the cells may have made m_pressed invalid while the timer was still
    // running.
    if (!m_pressed.isValid())
        return;
    if (m_pressed.row() == currentRow()) {
        // The press position is made relative to the cell widget: a press at x 150 in a cell
        // starting at 100 passes 50.
        if (auto* item = qobject_cast<KvMeasureItem*>(cellWidget(m_pressed.row(), m_pressed.column())))
            item->beginEdit(m_pressPos.x() - item->geometry().left());
    } else {
        setCurrentIndex(m_pressed);
    }
    // Emitted last, so receivers already see the new current row.
    emit tableCellSingleClicked(m_pressed);
}

#include "moc_infotable.cpp"
