/*
 * Changes a pen width undoably through the manager. The old width is taken at construction, so
 * applying the new one earlier would lose it.
 */
#include "measure/setwidthcommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

SetWidthCommand::SetWidthCommand(KvMeasureManager* manager, KvShape* shape, int value, QUndoCommand* parent)
    : KvCommand(manager, shape, parent)
    , m_old(shape ? shape->penWidth() : int())
    , m_new(value)
{
}

void SetWidthCommand::redo() { m_manager->setShapeWidth(m_shape, m_new); }

void SetWidthCommand::undo() { m_manager->setShapeWidth(m_shape, m_old); }
