#pragma once

#include "measure/kvcommand.h"

// Removes every shape of the list.
class RemoveAllShapesCommand : public KvCommand
{
public:
    RemoveAllShapesCommand(KvMeasureManager* manager, const QList<KvShape*>& shapes, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;
};
