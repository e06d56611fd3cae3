/*
 * Shows a list of calibrations and lets the user edit, delete or clear them. Row i of the table
 * shows entry i of m_list, and each change is made to both, since the current row serves as the
 * index into the list. Edits go through a modal KvCalibEditDlg and deletions through a
 * confirmation, and nothing changes until these are accepted. calibrations() returns the list as
 * it then stands.
 */
#include "measure/kvcalibmanagerpanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/kvmessagebox.h"
#include "base/texttable.h"
#include "measure/kvcalibeditdlg.h"

KvCalibManagerPanel::KvCalibManagerPanel(QWidget* parent)
    : QWidget(parent)
{
    m_table = new QTableWidget(0, 2, this);
    m_table->setHorizontalHeaderLabels({ textById("ids_name"), textById("ids_res") });
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_editButton = new QPushButton(textById("ids_edit"), this);
    m_deleteButton = new QPushButton(textById("ids_del"), this);
    m_clearButton = new QPushButton(textById("IDD_MAG.cla"), this);
    // Edit and Delete wait for a click on an item; see onItemClicked().
    m_editButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(m_editButton);
    buttons->addWidget(m_deleteButton);
    buttons->addWidget(m_clearButton);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    connect(m_table, &QTableWidget::itemClicked, this, &KvCalibManagerPanel::onItemClicked);
    connect(m_table, &QTableWidget::itemDoubleClicked, this, &KvCalibManagerPanel::onItemDoubleClicked);
    connect(m_editButton, &QPushButton::clicked, this, &KvCalibManagerPanel::onEditBtnClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &KvCalibManagerPanel::onDeleteBtnClicked);
    connect(m_clearButton, &QPushButton::clicked, this, &KvCalibManagerPanel::onClearBtnClicked);
}

void KvCalibManagerPanel::showRow(int row, const Calibration& calibration)
{
    const QString texts[2] = { calibration.magnification, QString::number(calibration.resolution, 'f', 2) };
    for (int col = 0; col < 2; ++col) {
        auto* item = new QTableWidgetItem(texts[col]);
        item->setTextAlignment(Qt::AlignCenter);
        // The table takes ownership of the item and deletes the one it replaces, so the same call
        // serves new and edited rows.
        m_table->setItem(row, col, item);
    }
}

void KvCalibManagerPanel::setCalibrations(const QList<Calibration>& list)
{
    m_table->setRowCount(0);
    m_clearButton->setEnabled(!list.isEmpty());
    m_list = list;
    m_table->setRowCount(list.size());
    for (int i = 0; i < list.size(); ++i)
        showRow(i, list[i]);
    // Selecting a row in code does not emit itemClicked, so this alone does not enable Edit and
    // Delete.
    if (!list.isEmpty())
        m_table->selectRow(list.size() - 1);
}

void KvCalibManagerPanel::onItemClicked(QTableWidgetItem*)
{
    m_editButton->setEnabled(true);
    m_deleteButton->setEnabled(true);
}

void KvCalibManagerPanel::onItemDoubleClicked(QTableWidgetItem*)
{
    // The clicked item is not needed: the double click has already made its row current, and the
    // edit starts from the current row.
    onEditBtnClicked();
}

bool KvCalibManagerPanel::runEditDialog(Calibration& calibration)
{
    // The dialog gets the whole list so that it can refuse a name used by another entry. The
    // caller's calibration is overwritten only on acceptance.
    KvCalibEditDlg dlg(calibration, m_list, this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    calibration = dlg.calibration();
    return true;
}

bool KvCalibManagerPanel::confirm(const QString& text)
{
    KvMessageBox box(this, text, MSG_OK | MSG_CANCEL, MSG_OK);
    return box.showModal() == MSG_OK;
}

void KvCalibManagerPanel::onEditBtnClicked()
{
    const int row = m_table->currentRow();
    // currentRow() is -1 when there is no current cell.
    if (row < 0 || row >= m_list.size())
        return;
    // The dialog works on a copy, so a cancelled edit leaves the list as it was.
    Calibration edited = m_list[row];
    if (!runEditDialog(edited))
        return;
    m_list[row] = edited;
    showRow(row, edited);
}

void KvCalibManagerPanel::onDeleteBtnClicked()
{
    const int row = m_table->currentRow();
    // The row is checked first, so no question appears when there is nothing to delete.
    if (row < 0 || row >= m_list.size() || !confirm(textById("ids_deleteitem")))
        return;
    // Both removals use the same index and close the gap alike: after deleting row 1 of three, the
    // former row 2 is row 1 in list and table.
    m_list.removeAt(row);
    m_table->removeRow(row);
    m_clearButton->setEnabled(!m_list.isEmpty());
    if (m_list.isEmpty()) {
        m_editButton->setEnabled(false);
        m_deleteButton->setEnabled(false);
    }
}

void KvCalibManagerPanel::onClearBtnClicked()
{
    if (m_list.isEmpty() || !confirm(textById("ids_deleteallitem")))
        return;
    m_list.clear();
    // Going from the bottom up keeps the remaining indices valid, as removing a row shifts those
    // below it; three rows go as 2, 1, 0.
    for (int row = m_table->rowCount() - 1; row >= 0; --row)
        m_table->removeRow(row);
    m_editButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
    m_clearButton->setEnabled(false);
}
