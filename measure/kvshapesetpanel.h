#pragma once

#include <QList>
#include <QWidget>

#include "base/defaultproperty.h"

class PropTreeItem;
class QTreeWidget;

// The settings page of the default pens: one tree row per shape type 0 to
// 24 with its width, colour and style editors, and a button that restores
// the built-in pens. It edits its own copy of the list.
class KvShapeSetPanel : public QWidget
{
    Q_OBJECT

public:
    explicit KvShapeSetPanel(QWidget* parent = nullptr);

    void setDefaultProperties(const QList<DefaultProperty>& list);
    QList<DefaultProperty> defaultProperties() const { return m_list; }
    PropTreeItem* rowEditor(int type) const { return m_items.value(type); }

public slots:
    void onDefBtnClicked();
    void onTreeItemChanged();

private:
    void showRow(int type, const DefaultProperty& pen);

    QTreeWidget* m_tree = nullptr;
    QList<PropTreeItem*> m_items;
    QList<DefaultProperty> m_list;
};
