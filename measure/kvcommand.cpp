/*
 * Keeps track of which shapes an undo command must delete. Ownership is worked out from the
 * manager's list as it stands at that moment: adoptRemoved takes over shapes that have left it,
 * and the destructor deletes those still absent.
 */
#include "measure/kvcommand.h"

#include <QSet>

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
    const QSet<KvShape*> listed = listedNow();
    for (KvShape* s : m_owned) {
        if (!listed.contains(s))
            delete s;
    }
}

QSet<KvShape*> KvCommand::listedNow() const
{
    // One look-up table of the manager's list: a command may hold the
    // shapes of a whole page.
    QSet<KvShape*> listed;
    // Without a manager nothing counts as listed, so the destructor then deletes every owned
    // shape.
    if (!m_manager)
        return listed;
    const QList<KvShape*> shapes = m_manager->shapes();
    listed.reserve(shapes.size());
    for (KvShape* s : shapes)
        listed.insert(s);
    return listed;
}

// Drops nulls, unlisted shapes and repeats but keeps the order: b, null, a, b gives b, a when both
// are listed.
QList<KvShape*> KvCommand::listedOf(const QList<KvShape*>& shapes) const
{
    const QSet<KvShape*> listed = listedNow();
    QSet<KvShape*> taken;
    QList<KvShape*> out;
    for (KvShape* s : shapes) {
        if (s && listed.contains(s) && !taken.contains(s)) {
            taken.insert(s);
            out.append(s);
        }
    }
    return out;
}

// Call this after the manager has removed the shapes; while they are still listed nothing is
// adopted. The owned set stops a repeated call from storing a pointer twice, which would delete it
// twice.
void KvCommand::adoptRemoved(const QList<KvShape*>& wereListed)
{
    const QSet<KvShape*> listed = listedNow();
    QSet<KvShape*> owned(m_owned.cbegin(), m_owned.cend());
    for (KvShape* s : wereListed) {
        if (!listed.contains(s) && !owned.contains(s)) {
            owned.insert(s);
            m_owned.append(s);
        }
    }
}
