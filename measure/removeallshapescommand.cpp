/*
 * Empties the manager's list undoably. The listed shapes are noted before removal because
 * adoptRemoved needs that earlier state; undo restores them first and only then releases them.
 */
#include "measure/removeallshapescommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

RemoveAllShapesCommand::RemoveAllShapesCommand(KvMeasureManager* manager, const QList<KvShape*>& shapes, QUndoCommand* parent)
    : KvCommand(manager, nullptr, parent)
{
    m_shapes = shapes;
}

void RemoveAllShapesCommand::redo()
{
    const QList<KvShape*> before = listedOf(m_shapes);
    m_manager->removeAllShapes();
    adoptRemoved(before);
}

void RemoveAllShapesCommand::undo()
{
    m_manager->restoreShapes(m_shapes);
    releaseShapes();
}
