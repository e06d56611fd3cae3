// Row selection by mouse and keyboard, and the property dialog run.
#include "measure/kvmeasureinfo.h"

#include <QItemSelection>
#include <QKeyEvent>
#include <QVector>
#include <algorithm>

#include "measure/infotable.h"
#include "measure/kvmeasurehost.h"

namespace {

// Keeps the selected rows in m_selection and mirrors them into the table's selection model, which
// is only written here. Clicks, select all and clear change m_selection together with
// m_selectionInOrder, then refresh the highlight and post a table message; selectRow does the same
// without posting. The modifier word is one per process, set through static functions, so presses
// and releases must both be reported for Ctrl and Shift clicks to be read rightly.
int g_modifierWord = 0;

} // namespace

int KvMeasureInfo::modifierState()
{
    return g_modifierWord;
}

void KvMeasureInfo::keyPressed(int key)
{
    if (key == Qt::Key_Control)
        g_modifierWord |= 1;
    else if (key == Qt::Key_Shift)
        g_modifierWord |= 2;
}

// Masks with the other key's bit: releasing Ctrl while Shift is held turns 3 into 2, so Shift
// stays in force.
void KvMeasureInfo::keyReleased(int key)
{
    if (key == Qt::Key_Control)
        g_modifierWord &= 2;
    else if (key == Qt::Key_Shift)
        g_modifierWord &= 1;
}

void KvMeasureInfo::refreshHighlight(bool focus)
{
    if (focus)
        m_table->setFocus();
    QItemSelectionModel* model = m_table->selectionModel();
    // One range per run of neighbouring rows: a selection of every row of a
    // large page is one range, not one per row merged into the rest.
    QVector<int> rows;
    rows.reserve(m_selection.size());
    const int rowCount = m_table->rowCount();
    for (int r : m_selection) {
        // A selected row outside the table stays in m_selection and merely gets no highlight.
        if (r >= 0 && r < rowCount)
            rows << r;
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int lastColumn = m_table->columnCount() - 1;
    QAbstractItemModel* items = m_table->model();
    for (int i = 0; i < rows.size();) {
        int j = i;
        // Selected rows 5, 2, 3 are sorted to 2, 3, 5 and give the ranges 2 to 3 and 5 to 5. The
        // <= also takes a repeated row into its run.
        while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1)
            ++j;
        selection.append(QItemSelectionRange(items->index(rows[i], 0), items->index(rows[j], lastColumn)));
        i = j + 1;
    }
    model->select(selection, QItemSelectionModel::ClearAndSelect);
}

void KvMeasureInfo::selectRow(const int& row, bool exclusive)
{
    if (row < 0)
        return;
    if (exclusive) {
        m_selection = { row };
        m_selectionInOrder = true;
        if (row < m_table->rowCount()) {
            const int column = m_table->currentColumn() < 0 ? 0 : m_table->currentColumn();
            // The current cell moves before the highlight is set, because moving it can change the
            // model's selection; refreshHighlight then replaces whatever that left.
            m_table->setCurrentCell(row, column);
        }
        refreshHighlight(false);
        return;
    }
    toggleSelected(row);
    refreshHighlight(true);
}

void KvMeasureInfo::toggleSelected(int row)
{
    if (m_selection.contains(row)) {
        m_selection.removeAll(row);
        return;
    }
    // Appending keeps the order only behind a smaller last row: 3 added to {2, 5} gives {2, 5, 3}
    // and clears the flag. Removing a row cannot break the order, so that path leaves the flag
    // alone.
    m_selectionInOrder = m_selectionInOrder && (m_selection.isEmpty() || m_selection.last() < row);
    m_selection << row;
}

void KvMeasureInfo::setSelectedRange(int first, int last)
{
    m_selection.clear();
    m_selection.reserve(qMax(0, last - first + 1));
    for (int r = first; r <= last; ++r)
        m_selection << r;
    m_selectionInOrder = true;
}

void KvMeasureInfo::clearSelection(bool focus)
{
    m_selection.clear();
    m_selectionInOrder = true;
    refreshHighlight(focus);
    emit postTableMsg(eMMsgSelectRange, -1, -1);
}

void KvMeasureInfo::selectAll(bool focus)
{
    setSelectedRange(0, m_infos.size() - 1);
    refreshHighlight(focus);
    emit postTableMsg(eMMsgSelectRange, 0, m_infos.size() - 1);
}

void KvMeasureInfo::onCellSingleClicked(QModelIndex index)
{
    const int row = index.row();
    if (row < 0 || row >= m_infos.size())
        return;
    const Qt::KeyboardModifiers held = m_table->pressModifiers();
    const bool ctrl = (g_modifierWord & 1) || (held & Qt::ControlModifier);
    const bool shift = (g_modifierWord & 2) || (held & Qt::ShiftModifier);
    // Ctrl is tested first and so wins over Shift; it toggles the row without moving the anchor.
    if (ctrl) {
        toggleSelected(row);
        refreshHighlight(true);
        emit postTableMsg(eMMsgSelectRow, row);
    } else if (!shift) {
        m_anchor = row;
        m_selection = { row };
        m_selectionInOrder = true;
        refreshHighlight(false);
        emit postTableMsg(eMMsgCurrentChanged, row);
    } else if (m_anchor < 0) {
        m_anchor = row;
    } else {
        // With anchor 6 and a click on row 2, rows 2 to 6 are selected in increasing order, while
        // the message carries 6 and 2 to keep the direction. The upper end is held at the last
        // record, as the anchor may lie beyond it.
        const int first = qMin(m_anchor, row);
        const int last = qMin(qMax(m_anchor, row), m_infos.size() - 1);
        setSelectedRange(first, last);
        refreshHighlight(true);
        emit postTableMsg(eMMsgSelectRange, m_anchor, row);
    }
}

void KvMeasureInfo::onCellDoubleClicked(QModelIndex index)
{
    const int row = index.row();
    if (row < 0 || row >= m_infos.size())
        return;
    emit postTableMsg(eMMsgCurrentChanged, row);
    ShapeInfo edited = m_infos.at(row);
    edited.row = row;
    KvMeasureHost* host = KvMeasureHost::instance();
    if (!host || !host->editShapeInfo(&edited))
        return;
    // The page may have changed the panel while the dialog was open.
    if (row >= m_infos.size() || sameInfo(edited, m_infos.at(row)))
        return;
    // The row number is set again because the edit works on the whole record. The record and its
    // cells are updated before the refresh message, so a receiver finds the new values.
    edited.row = row;
    m_infos[row] = edited;
    fillRow(row, edited);
    emit postTableMsg(eMMsgRefresh, row);
}

void KvMeasureInfo::handleKey(QKeyEvent* event, bool focus)
{
    if (!event)
        return;
    // Recorded before the tests below, so that the shared word already includes this key.
    keyPressed(event->key());
    if (event->key() == Qt::Key_A && ((g_modifierWord & 1) || (event->modifiers() & Qt::ControlModifier))) {
        selectAll(focus);
    } else if (event->key() == Qt::Key_Escape) {
        clearSelection(focus);
    }
}

void KvMeasureInfo::keyPressEvent(QKeyEvent* event)
{
    handleKey(event, true);
    QWidget::keyPressEvent(event);
}

void KvMeasureInfo::keyReleaseEvent(QKeyEvent* event)
{
    keyReleased(event->key());
    QWidget::keyReleaseEvent(event);
}
