#pragma once

#include "measure/kvcommand.h"

// The pen style of one shape.
class SetStyleCommand : public KvCommand
{
public:
    SetStyleCommand(KvMeasureManager* manager, KvShape* shape, int value, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    int m_old;
    int m_new;
};
