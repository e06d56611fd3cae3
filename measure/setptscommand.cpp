/*
 * Replaces a shape's points undoably. The old ones come from savedPoints, not the current points,
 * so undo returns to the state saved before the edit.
 */
#include "measure/setptscommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

SetPtsCommand::SetPtsCommand(KvMeasureManager* manager, KvShape* shape, const QList<QPointF>& value, QUndoCommand* parent)
    : KvCommand(manager, shape, parent)
    , m_old(shape ? shape->savedPoints() : QList<QPointF>())
    , m_new(value)
{
}

void SetPtsCommand::redo() { m_manager->setPoints(m_shape, m_new); }

void SetPtsCommand::undo() { m_manager->setPoints(m_shape, m_old); }
