/*
 * Shows or hides a shape undoably. Undo sets the flag recorded at construction instead of
 * inverting the current one, so a no-change command stays harmless.
 */
#include "measure/setvisiblecommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

SetVisibleCommand::SetVisibleCommand(KvMeasureManager* manager, KvShape* shape, bool value, QUndoCommand* parent)
    : KvCommand(manager, shape, parent)
    , m_old(shape ? shape->isVisible() : bool())
    , m_new(value)
{
}

void SetVisibleCommand::redo() { m_manager->setShapeVisible(m_shape, m_new); }

void SetVisibleCommand::undo() { m_manager->setShapeVisible(m_shape, m_old); }
