/*
 * Keeps a clickable list of cameras in which each label carries the index of its entry in
 * m_entries. Separator lines stand before, between and after the labels. The open camera is
 * remembered by kind and name rather than by row, so its mark survives clearing and refilling the
 * list. A click travels from the label's row number to the entry, which is then emitted.
 */
#include "panels/kvcamlistpanel.h"

#include <QFrame>
#include <QGroupBox>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "panels/kvlabel.h"
#include "panels/kvnavbar.h"

namespace {
QFrame* separatorLine()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Empties a layout and any nested ones. takeAt hands over the item, and deleting an item does not
// delete its widget, so the two are disposed of separately.
void emptyLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            emptyLayout(inner);
        if (QWidget* w = item->widget()) {
            // A row may be the sender of the click being handled (a modal
            // message during an open lets a device notice through), so it is
            // only deleted once control is back in the event loop.
            w->hide();
            // Detaches the row at once, so that it no longer belongs to the panel while its
            // deletion is pending.
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}
} // namespace

KvCamListPanel::KvCamListPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    // Lets the entry type travel through queued signal connections, which look it up by name.
    qRegisterMetaType<KVCamList>("KVCamList");
    initPanel();
}

void KvCamListPanel::createNavBar()
{
    m_iconPath = QStringLiteral(":/images/camera.png");
    m_title = textById("ids_cameralist");
    m_navBar = new KvNavBar(makeHeaderIcon(m_iconPath), m_title, m_owner);
}

void KvCamListPanel::createContent()
{
    m_content = new QGroupBox;
    m_list = new QVBoxLayout(m_content);
    m_list->addWidget(separatorLine());
}

void KvCamListPanel::addCamera(const QString& name, eCameraKind kind, int index)
{
    // The index is not compared: a second camera of the same kind and name is dropped and the
    // first index stays.
    for (const KVCamList& e : qAsConst(m_entries)) {
        if (e.kind == kind && e.name == name)
            return;
    }
    m_entries.append(KVCamList{ kind, name, index });
    // The entry must be appended before this, because markRow looks it up by the label's row.
    const int row = m_entries.size() - 1;
    auto* label = new KvLabel(name, kind, row);
    markRow(label);
    m_list->addWidget(label);
    m_list->addWidget(separatorLine());
    connect(label, &KvLabel::onCamClicked, this, &KvCamListPanel::onCamClicked);
}

void KvCamListPanel::clearCameras()
{
    emptyLayout(m_list);
    // Puts back the leading line that createContent adds. The open camera is deliberately not
    // reset here, so rows added next are marked against it.
    m_list->addWidget(separatorLine());
    m_entries.clear();
}

void KvCamListPanel::setOpenCamera(eCameraKind kind, const QString& name)
{
    m_openKind = kind;
    m_openName = kind == eCameraNone ? QString() : name;
    for (int i = 0; i < m_list->count(); ++i) {
        // The layout also holds the separator lines; with two cameras the labels sit at positions
        // 1 and 3, and the cast skips the rest.
        if (auto* label = qobject_cast<KvLabel*>(m_list->itemAt(i)->widget()))
            markRow(label);
    }
}

void KvCamListPanel::markRow(KvLabel* label) const
{
    if (label->row() < 0 || label->row() >= m_entries.size())
        return;
    const KVCamList& entry = m_entries.at(label->row());
    if (m_openKind == eCameraNone)
        label->setRowState(KvLabel::RowState::Offered);
    else if (entry.kind == m_openKind && entry.name == m_openName)
        label->setRowState(KvLabel::RowState::Open);
    else
        label->setRowState(KvLabel::RowState::Waiting);
}

void KvCamListPanel::onCamClicked(int row)
{
    // The check covers a label that outlived its entry, since removed rows are deleted only later.
    if (row >= 0 && row < m_entries.size())
        emit camClicked(m_entries.at(row));
}
