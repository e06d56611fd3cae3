#pragma once

#include <QList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

// The settings page that says which columns the results table shows: one
// checkable row per column, in the table's order. Visibility, lock and type
// always stay shown.
class KvOptionPanel : public QWidget
{
    Q_OBJECT

public:
    explicit KvOptionPanel(QWidget* parent = nullptr);

    QList<bool> itemStates() const;
    // A list of the wrong length changes nothing.
    void setItemStates(const QList<bool>& states);
    QListWidget* list() const { return m_list; }

public slots:
    void onItemClicked(QListWidgetItem* item);

private:
    QListWidget* m_list = nullptr;
};
