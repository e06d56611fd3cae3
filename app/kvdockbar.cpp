/*
 * A vertical bar with one button per panel, which opens the panel in a container beside the bar,
 * one at a time. The buttons in m_group and the entries of m_panels run in parallel, and a click
 * finds its panel by index. m_current is the open panel, or null when none is open.
 */
#include "app/kvdockbar.h"

#include <QActionGroup>
#include <QMetaObject>
#include <QVBoxLayout>

#include "base/appglobals.h"
#include "camera/cameratypes.h"
#include "panels/kvpanel.h"

namespace {
// The histogram panel wants to hear when it is shown or hidden from here,
// just as when it is expanded or collapsed in the dock.
void notifyHideStatus(KvPanel* panel)
{
    // The signal is looked up by name, so panels that do not declare it are skipped.
    if (panel->metaObject()->indexOfSignal("histPanelHideStatusChanged(int)") >= 0)
        QMetaObject::invokeMethod(panel, "histPanelHideStatusChanged", Qt::DirectConnection, Q_ARG(int, eHideHistogram));
}
} // namespace

KvDockBar::KvDockBar(QWidget* parent)
    : QToolBar(parent)
{
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    connect(m_group, &QActionGroup::triggered, this, &KvDockBar::onActionTriggered);

    setIconSize(QSize(dpiScaled(20), dpiScaled(20)));
    setFloatable(false);
    setMovable(false);
    setAllowedAreas(Qt::LeftToolBarArea);
    setOrientation(Qt::Vertical);

    m_show = addAction(QIcon(":/images/show.png"), QString());
    connect(m_show, &QAction::triggered, this, &KvDockBar::onHide);
    addSeparator();
    // An empty, disabled action that marks the end of the bar: addPanel() inserts each button
    // before it, which keeps them in the order they were added.
    m_closing = addAction(QString());
    m_closing->setEnabled(false);

    // A child of the bar's parent, because a child of the bar itself would be clipped to the bar's
    // area.
    m_container = new QWidget(parent);
    m_containerLayout = new QVBoxLayout(m_container);
    // Keeps the container at the size its layout asks for; hidden panels take no room in it.
    m_containerLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_containerLayout->setContentsMargins(1, 1, 1, 1);
    m_container->hide();

    setStyleSheet(QStringLiteral(";") + "border-bottom: none;");
}

void KvDockBar::addPanel(KvPanel* panel)
{
    if (!panel)
        return;
    QIcon icon;
    icon.addFile(panel->iconPath(), QSize(), QIcon::Normal);
    auto* action = new QAction(icon, panel->title(), m_group);
    m_group->addAction(action);
    action->setCheckable(true);
    action->setChecked(false);
    m_panels.append(panel);
    insertAction(m_closing, action);
}

// Deletes the buttons but not the panels, whose pointers are merely dropped. Both lists are
// emptied together so that their indexes still match.
void KvDockBar::clearPanels()
{
    m_container->hide();
    const QList<QAction*> actions = m_group->actions();
    for (QAction* a : actions) {
        m_group->removeAction(a);
        removeAction(a);
        delete a;
    }
    m_panels.clear();
    m_current = nullptr;
}

// Closes everything first, then opens the clicked panel unless it was the open one, so a second
// click on a button closes its panel. setChecked() does not emit triggered(), so this slot is not
// entered again.
void KvDockBar::onActionTriggered(QAction* a)
{
    const int i = m_group->actions().indexOf(a);
    if (i < 0 || i >= m_panels.size())
        return;
    KvPanel* panel = m_panels.at(i);

    for (KvPanel* p : qAsConst(m_panels))
        p->setVisible(false);
    // An exclusive group keeps one action checked; let it release them all.
    m_group->setExclusive(false);
    for (QAction* act : m_group->actions())
        act->setChecked(false);
    m_group->setExclusive(true);
    m_container->hide();

    if (panel != m_current) {
        a->setChecked(true);
        m_container->show();
        m_containerLayout->addWidget(panel, 0);
        panel->show();
        // Brings the layout up to date before its size hint is used below.
        m_containerLayout->activate();

        const int x = width() + 2;
        int y = 0;
        if (QWidget* button = widgetForAction(a))
            y = button->geometry().top();
        const int h = m_container->sizeHint().height();
        // Moves the container up when it would reach below the bar: with a bar height of 600, a
        // button at 500 and a container of 200, y becomes 400.
        if (height() < y + h)
            y = height() - h;
        // pos() changes the bar's coordinates into those of the shared parent.
        m_container->move(QPoint(x, y) + pos());
        m_container->raise();
        m_current = panel;
    } else {
        m_current = nullptr;
    }
    notifyHideStatus(panel);
}

void KvDockBar::onHide()
{
    m_group->setExclusive(false);
    for (QAction* act : m_group->actions())
        act->setChecked(false);
    m_group->setExclusive(true);
    m_container->hide();
    hide();
    // Forgets the open panel, so the next click on its button opens it instead of closing it.
    m_current = nullptr;
    emit sideBarHidden(false);
}
