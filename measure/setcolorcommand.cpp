/*
 * Changes a pen colour undoably through the manager. The old colour is read at construction, so
 * build the command before the new colour is applied.
 */
#include "measure/setcolorcommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

SetColorCommand::SetColorCommand(KvMeasureManager* manager, KvShape* shape, const QColor& value, QUndoCommand* parent)
    : KvCommand(manager, shape, parent)
    , m_old(shape ? shape->penColor() : QColor())
    , m_new(value)
{
}

void SetColorCommand::redo() { m_manager->setShapeColor(m_shape, m_new); }

void SetColorCommand::undo() { m_manager->setShapeColor(m_shape, m_old); }
