/*
 * Switches a shape's lock undoably. The constructor records the present flag, so it must run
 * before the change; a null shape records false.
 */
#include "measure/setlockcommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

SetLockCommand::SetLockCommand(KvMeasureManager* manager, KvShape* shape, bool value, QUndoCommand* parent)
    : KvCommand(manager, shape, parent)
    , m_old(shape ? shape->isLocked() : bool())
    , m_new(value)
{
}

void SetLockCommand::redo() { m_manager->setShapeLocked(m_shape, m_new); }

void SetLockCommand::undo() { m_manager->setShapeLocked(m_shape, m_old); }
