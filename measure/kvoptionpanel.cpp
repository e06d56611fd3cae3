/*
 * Builds a list of checkable rows from the results table's column captions and converts their
 * check marks to and from a list of bools. Position is the only link between a bool and its
 * column, so both directions rely on the row order set in the constructor. A click flips a row
 * through onItemClicked.
 */
#include "measure/kvoptionpanel.h"

#include <QHBoxLayout>
#include <QListWidget>

#include "base/measurenames.h"
#include "base/texttable.h"

KvOptionPanel::KvOptionPanel(QWidget* parent)
    : QWidget(parent)
{
    m_list = new QListWidget(this);
    m_list->setAlternatingRowColors(true);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(m_list);

    const QStringList fixed = { textById("ids_layer0"), textById("ids_lock"), textById("ids_type") };
    for (const QString& caption : measureListColumns(true)) {
        auto* item = new QListWidgetItem(caption, m_list);
        // A list item shows a check box only once it has a check state, so this also makes the box
        // appear.
        item->setCheckState(Qt::Checked);
        // Rows change only through a click on the row (one inversion per
        // click, the check box included); fixed columns never change.
        item->setFlags(fixed.contains(caption) ? Qt::NoItemFlags : Qt::ItemIsEnabled);
    }
    connect(m_list, &QListWidget::itemClicked, this, &KvOptionPanel::onItemClicked);
}

QList<bool> KvOptionPanel::itemStates() const
{
    QList<bool> states;
    for (int i = 0; i < m_list->count(); ++i)
        states << (m_list->item(i)->checkState() == Qt::Checked);
    return states;
}

void KvOptionPanel::setItemStates(const QList<bool>& states)
{
    // A list of another length cannot be matched to rows by position, and a longer one would index
    // past the last item.
    if (states.size() != m_list->count())
        return;
    for (int i = 0; i < states.size(); ++i)
        m_list->item(i)->setCheckState(states[i] ? Qt::Checked : Qt::Unchecked);
}

void KvOptionPanel::onItemClicked(QListWidgetItem* item)
{
    // The slot is public, so it tests for null and for fixed rows itself instead of relying on the
    // list's signal.
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
