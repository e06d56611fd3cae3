#pragma once

#include <QAction>
#include <QIcon>
#include <QList>

class QActionGroup;
class QMenu;
class IconProxyStyle;

// A tool action of the measurement tool bar. A plain action carries one tool
// id; a drop-down action carries the id picked last from its menu of
// icon-only entries.
class KvAction : public QAction
{
    Q_OBJECT

public:
    KvAction(int id, QObject* parent = nullptr);
    KvAction(int currentId, const QList<int>& ids, const QList<QIcon>& icons, QObject* parent = nullptr);
    ~KvAction() override;

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    // The entries of a drop-down action's menu (empty for a plain action).
    QActionGroup* group() const { return m_group; }

public slots:
    void onTriggered(QAction* action);

private:
    int m_id = 0;
    QMenu* m_menu = nullptr;
    IconProxyStyle* m_style = nullptr;
    QActionGroup* m_group = nullptr;
};
