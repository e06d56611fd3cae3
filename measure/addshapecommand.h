#pragma once

#include "measure/kvcommand.h"

// Adds one shape at the end of the list.
class AddShapeCommand : public KvCommand
{
public:
    AddShapeCommand(KvMeasureManager* manager, KvShape* shape, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;
};
