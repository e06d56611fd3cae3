#pragma once

#include <QList>
#include <QToolBar>

class KvPanel;
class QAction;
class QActionGroup;
class QVBoxLayout;

// The narrow bar that stands in for the folded side dock: a show button and
// one checkable button per control panel. A panel button shows that panel
// alone in a small container next to the bar; a second click folds it away.
class KvDockBar : public QToolBar
{
    Q_OBJECT

public:
    explicit KvDockBar(QWidget* parent = nullptr);

    void addPanel(KvPanel* panel);
    void clearPanels();

    QWidget* container() const { return m_container; }
    KvPanel* currentPanel() const { return m_current; }
    const QList<KvPanel*>& panels() const { return m_panels; }
    QActionGroup* group() const { return m_group; }
    QAction* showAction() const { return m_show; }
    QAction* closingAction() const { return m_closing; }

signals:
    void sideBarHidden(bool bFolder);

public slots:
    void onHide();
    void onActionTriggered(QAction* a);

private:
    QActionGroup* m_group = nullptr;
    QList<KvPanel*> m_panels;
    KvPanel* m_current = nullptr;
    QWidget* m_container = nullptr;
    QVBoxLayout* m_containerLayout = nullptr;
    QAction* m_show = nullptr;
    QAction* m_closing = nullptr;
};
