/*
 * Changes a pen style undoably. The old style is captured at construction, before redo first runs;
 * a null shape gives 0, the number of ePenSolid.
 */
#include "measure/setstylecommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

SetStyleCommand::SetStyleCommand(KvMeasureManager* manager, KvShape* shape, int value, QUndoCommand* parent)
    : KvCommand(manager, shape, parent)
    , m_old(shape ? shape->penStyle() : int())
    , m_new(value)
{
}

void SetStyleCommand::redo() { m_manager->setShapeStyle(m_shape, m_new); }

void SetStyleCommand::undo() { m_manager->setShapeStyle(m_shape, m_old); }
