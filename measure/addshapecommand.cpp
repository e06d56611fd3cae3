/*
 * Redo appends the shape to the manager's list and then calls releaseShapes; undo takes it out
 * again and finishes with adoptRemoved.
 */
#include "measure/addshapecommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

AddShapeCommand::AddShapeCommand(KvMeasureManager* manager, KvShape* shape, QUndoCommand* parent)
    : KvCommand(manager, shape, parent)
{
}

void AddShapeCommand::redo()
{
    m_manager->insertShape(m_shape, -1);
    releaseShapes();
}

void AddShapeCommand::undo()
{
    // Taken before removeShape, so that adoptRemoved gets the state from before the removal.
    const QList<KvShape*> before = listedOf({m_shape});
    m_manager->removeShape(m_shape);
    adoptRemoved(before);
    if (m_drop)
        setObsolete(true); // the stack deletes it, and so the shape
}
