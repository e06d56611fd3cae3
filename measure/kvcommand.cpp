#include "measure/kvcommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

KvCommand::KvCommand(KvMeasureManager* manager, KvShape* shape, QUndoCommand* parent)
    : QUndoCommand(parent)
    , m_manager(manager)
    , m_shape(shape)
{
}

KvCommand::~KvCommand()
{
    for (KvShape* s : m_owned) {
        if (!m_manager || m_manager->indexOf(s) < 0)
            delete s;
    }
}

QList<KvShape*> KvCommand::listedOf(const QList<KvShape*>& shapes) const
{
    QList<KvShape*> out;
    for (KvShape* s : shapes) {
        if (s && m_manager && m_manager->indexOf(s) >= 0 && !out.contains(s))
            out.append(s);
    }
    return out;
}

void KvCommand::adoptRemoved(const QList<KvShape*>& wereListed)
{
    for (KvShape* s : wereListed) {
        if (m_manager->indexOf(s) < 0 && !m_owned.contains(s))
            m_owned.append(s);
    }
}
