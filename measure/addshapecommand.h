#pragma once

#include "measure/kvcommand.h"

// Adds one shape at the end of the list.
class AddShapeCommand : public KvCommand
{
public:
    AddShapeCommand(KvMeasureManager* manager, KvShape* shape, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;
    // The next undo also drops this command from its stack, with the shape
    // (a shape whose drawing came to nothing).
    void dropWhenUndone() { m_drop = true; }

private:
    bool m_drop = false;
};
