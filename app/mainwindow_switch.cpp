// The switchboard of measurement messages between the current page's
// manager and the results panel.
#include "app/mainwindow.h"

#include "measure/kvmeasurebar.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvview.h"

// Rebuilds the results list from the current page's shapes, and runs at each page change. The old
// rows go first, so that two pages' rows never mix. With no page, or a page without a manager, no
// rows are inserted and the measurement actions end up disabled.
void MainWindow::refreshMeasurePanel()
{
    m_measureInfo->removeRow(-1);
    m_measureBar->setEnabled(m_currentPage && m_currentPage->canEmbedMeasurements());
    KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr;
    if (m) {
        // The page's tool and the bar's button are set together, otherwise the bar could show a
        // tool the page isn't using.
        m->setTool(eToolSelect);
        m_measureBar->checkSelectTool();
        // Must be paired with endBatch() after the loop.
        m_measureInfo->beginBatch();
        for (const ShapeInfo& info : m->shapeInfos())
            m_measureInfo->insertRow(info);
        m_measureInfo->endBatch();
    }
    // Asked after the rows are in, because the answer depends on the row count.
    m_measureBar->setResultActionsEnabled(m_currentPage && m_measureInfo->rowCount() > 0);
}

// Carries messages from the page to the panel. What value means depends on the message: a shape
// index when a shape is added, removed or changed, a row to select, or a flag for a refresh.
void MainWindow::onRecvCustomMsg(eMMsg msg, int value)
{
    // Only the current page reports to the panel; a background page (a live
    // page refreshing its labels, say) must not rewrite the rows of another.
    if (sender() && sender() != m_currentPage)
        return;
    switch (int(msg)) {
    case eMMsgRefresh:
        // Zero refreshes every row; other values refresh only shapes that are selected, unlocked
        // and visible.
        refreshResultRows(value == 0);
        break;
    case eMMsgSelectTool:
        m_measureBar->checkSelectTool();
        break;
    case eMMsgShapeAdded:
        addResultRow(value);
        break;
    case eMMsgShapeRemoved:
        m_measureInfo->removeRow(value);
        // Counted after the removal, so taking out the last row disables the result actions.
        m_measureBar->setResultActionsEnabled(m_measureInfo->rowCount() > 0);
        break;
    case eMMsgCurrentChanged:
        // Here value is ignored: the row comes from the manager's own current shape.
        if (m_currentPage) {
            if (KvMeasureManager* m = m_currentPage->measureManager())
                m_measureInfo->selectRow(m->indexOf(m->currentShape()), true);
        }
        break;
    case eMMsgSelectRow:
        m_measureInfo->selectRow(value, false);
        break;
    case eMMsgShapeChanged:
        refreshResultRow(value);
        break;
    default:
        break;
    }
}

void MainWindow::refreshResultRow(int index)
{
    KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr;
    KvShape* shape = m ? m->shapeAt(index) : nullptr;
    // An index without a shape is dropped silently.
    if (shape)
        m_measureInfo->updateRow(fillShapeInfo(shape, index));
}

void MainWindow::refreshResultRows(bool all)
{
    KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr;
    if (!m)
        return;
    const QList<KvShape*> shapes = m->shapes();
    // A shape's position in the manager's list is also the index its row is updated under, so both
    // must keep the same order.
    for (int index = 0; index < shapes.size(); ++index) {
        KvShape* shape = shapes.at(index);
        if (all || (shape->isSelected() && !shape->isLocked() && shape->isVisible()))
            m_measureInfo->updateRow(fillShapeInfo(shape, index));
    }
}

void MainWindow::addResultRow(int index)
{
    KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr;
    if (!m)
        return;
    KvShape* shape = m->shapeAt(index);
    // An index without a shape stands for the calibration line, whose row still carries the index
    // passed in.
    if (!shape)
        shape = m->calibrationLine();
    if (!shape)
        return;
    m_measureInfo->insertRow(fillShapeInfo(shape, index));
    m_measureBar->setResultActionsEnabled(true);
}

// The opposite direction to onRecvCustomMsg: the panel's edits and selections are applied to the
// current page's manager.
void MainWindow::onRecvTableMsg(eMMsg msg, int value, int value2)
{
    KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr;
    if (!m)
        return;
    switch (int(msg)) {
    case eMMsgRefresh:
        // A row may be gone by now, so the index is checked before the row is read.
        if (value >= 0 && value < m_measureInfo->rowCount())
            m->applyShapeInfo(m_measureInfo->rowInfo(value));
        break;
    case eMMsgCurrentChanged:
        m->selectShape(value, false);
        break;
    case eMMsgSelectRow:
        m->selectShape(value, true);
        break;
    case eMMsgSelectRange:
        // With 3 shapes, rows 1 and 7 become 1 and 2. With no shapes both ends become -1, the same
        // call as for a cleared selection.
        if (value < 0 || value2 < 0) {
            // The panel's selection was cleared: nothing stays selected.
            m->selectRange(-1, -1);
        } else {
            // The range comes whole, from its first row to its last, in
            // either order; a row past the list stands for the last shape.
            m->selectRange(qMin(value, m->shapeCount() - 1), qMin(value2, m->shapeCount() - 1));
        }
        break;
    default:
        break;
    }
}
