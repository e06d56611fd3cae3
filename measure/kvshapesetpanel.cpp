/*
 * Keeps one editor row per shape type next to a list of pens, with the type number as the index
 * into both m_items and m_list. Pens flow into the page through showRow, from setDefaultProperties
 * or the default button. An edit flows back through treeItemChanged into the list entry of its
 * row, and callers fetch the result as a copy.
 */
#include "measure/kvshapesetpanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/shapenames.h"
#include "base/texttable.h"
#include "measure/defaultproperties.h"
#include "measure/kvmeasureitem.h"
#include "measure/measuretypes.h"
#include "measure/proptreeitem.h"

namespace {
// The types with a default pen: all but the cross-hair lines.
constexpr int kTypes = eShapeCalibration + 1;
} // namespace

KvShapeSetPanel::KvShapeSetPanel(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(textById("IDD_PROP.set"), this));
    auto* button = new QPushButton(textById("ids_default"), this);
    row->addWidget(button);
    layout->addLayout(row);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    layout->addWidget(m_tree);
    connect(button, &QPushButton::clicked, this, &KvShapeSetPanel::onDefBtnClicked);

    // Both lists must grow together and in type order, because onTreeItemChanged gets the type
    // back from the editor's position in m_items.
    for (int type = 0; type < kTypes; ++type) {
        auto* top = new QTreeWidgetItem(m_tree, QStringList(shapeTypeName(type)));
        auto* child = new QTreeWidgetItem(top);
        auto* editor = new PropTreeItem(0, QColor("red"), 0, m_tree);
        m_tree->setItemWidget(child, 0, editor);
        connect(editor, &PropTreeItem::treeItemChanged, this, &KvShapeSetPanel::onTreeItemChanged);
        m_items.append(editor);
        DefaultProperty p;
        p.color = QColor("red");
        m_list.append(p);
    }
    m_tree->expandAll();
}

void KvShapeSetPanel::showRow(int type, const DefaultProperty& pen)
{
    // value() gives null for a type out of range, so such a call changes nothing.
    PropTreeItem* editor = m_items.value(type);
    if (!editor)
        return;
    // Filling the page is not an edit.
    disconnect(editor, &PropTreeItem::treeItemChanged, this, &KvShapeSetPanel::onTreeItemChanged);
    // Both callers pass a reference into m_list. With the slot still connected, a signal from the
    // width setter would copy the editor's old colour and style into that same entry before the
    // next two lines read it.
    editor->widthItem()->setPenWidth(pen.width);
    editor->colorItem()->setPenColor(pen.color);
    editor->styleItem()->setPenStyle(pen.style);
    connect(editor, &PropTreeItem::treeItemChanged, this, &KvShapeSetPanel::onTreeItemChanged);
}

void KvShapeSetPanel::setDefaultProperties(const QList<DefaultProperty>& list)
{
    // Always 25 entries: missing ones take the built-in pens.
    const QList<DefaultProperty> builtIn = builtInDefaultProperties();
    m_list.clear();
    for (int type = 0; type < kTypes; ++type) {
        // A list of 20 pens fills types 0 to 19 and the built-in pens fill the rest; entries
        // beyond the last type are dropped.
        m_list.append(type < list.size() ? list[type] : builtIn[type]);
        showRow(type, m_list[type]);
    }
}

void KvShapeSetPanel::onTreeItemChanged()
{
    // sender() is null when the slot is called directly; the index is then -1 and nothing is
    // stored.
    const int type = m_items.indexOf(qobject_cast<PropTreeItem*>(sender()));
    if (type < 0 || type >= m_list.size())
        return;
    PropTreeItem* editor = m_items[type];
    m_list[type].width = editor->widthItem()->penWidth();
    m_list[type].color = editor->colorItem()->penColor();
    m_list[type].style = editor->styleItem()->penStyle();
}

void KvShapeSetPanel::onDefBtnClicked()
{
    // showRow gets entries of this new list unchecked, so the built-in list must hold at least
    // kTypes pens.
    m_list = builtInDefaultProperties();
    for (int type = 0; type < kTypes; ++type)
        showRow(type, m_list[type]);
}
