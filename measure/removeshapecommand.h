#pragma once

#include "measure/kvcommand.h"

// Removes several shapes given with their list indices in increasing order.
class RemoveShapeCommand : public KvCommand
{
public:
    RemoveShapeCommand(KvMeasureManager* manager, const QList<KvShape*>& shapes, const QList<int>& indices, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QList<int> m_indices;
};
