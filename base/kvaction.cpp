#include "base/kvaction.h"

#include <QActionGroup>
#include <QMenu>

#include "base/iconproxystyle.h"

KvAction::KvAction(int id, QObject* parent)
    : QAction(parent)
    , m_id(id)
{
}

KvAction::KvAction(int currentId, const QList<int>& ids, const QList<QIcon>& icons, QObject* parent)
    : QAction(parent)
    , m_id(currentId)
{
    // The menu has no parent widget (it pops up as its own window); this
    // action owns it and its style.
    m_menu = new QMenu;
    m_style = new IconProxyStyle;
    m_menu->setStyle(m_style);

    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < ids.size(); ++i) {
        auto* entry = new KvAction(ids[i], m_group);
        entry->setCheckable(true);
        if (i < icons.size())
            entry->setIcon(icons[i]);
        entry->setChecked(ids[i] == currentId);
        m_group->addAction(entry);
    }
    m_menu->addActions(m_group->actions());
    connect(m_group, &QActionGroup::triggered, this, &KvAction::onTriggered);
    setMenu(m_menu);
}

KvAction::~KvAction()
{
    delete m_menu;
    delete m_style;
}

void KvAction::onTriggered(QAction* action)
{
    if (auto* entry = qobject_cast<KvAction*>(action))
        m_id = entry->id();
    setChecked(true);
    emit triggered(false);
}

// Compiled here so that using this class does not pull in every other moc output of the library.
#include "moc_kvaction.cpp"
