#include "measure/removeshapecommand.h"

#include <QSet>

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

RemoveShapeCommand::RemoveShapeCommand(KvMeasureManager* manager, const QList<KvShape*>& shapes, const QList<int>& indices, QUndoCommand* parent)
    : KvCommand(manager, nullptr, parent)
{
    m_shapes = shapes;
    m_indices = indices;
}

void RemoveShapeCommand::redo()
{
    const QList<KvShape*> before = listedOf(m_shapes);
    m_manager->removeShapesAt(m_indices);
    adoptRemoved(before);
}

void RemoveShapeCommand::undo()
{
    // Only the shapes that the redo took out go back, in increasing index
    // order, which rebuilds the order before the removal.
    const QSet<KvShape*> owned(ownedShapes().cbegin(), ownedShapes().cend());
    for (int i = 0; i < m_shapes.size() && i < m_indices.size(); ++i) {
        if (owned.contains(m_shapes[i]))
            m_manager->insertShape(m_shapes[i], m_indices[i]);
    }
    releaseShapes();
}
