/*
 * Renames a shape undoably through the manager. The constructor reads the old name, so renaming
 * the shape beforehand would make undo restore the new one.
 */
#include "measure/setnamecommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

SetNameCommand::SetNameCommand(KvMeasureManager* manager, KvShape* shape, const QString& value, QUndoCommand* parent)
    : KvCommand(manager, shape, parent)
    , m_old(shape ? shape->name() : QString())
    , m_new(value)
{
}

void SetNameCommand::redo() { m_manager->setShapeName(m_shape, m_new); }

void SetNameCommand::undo() { m_manager->setShapeName(m_shape, m_old); }
