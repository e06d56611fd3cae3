#pragma once

#include "measure/kvcommand.h"

// The pen width of one shape.
class SetWidthCommand : public KvCommand
{
public:
    SetWidthCommand(KvMeasureManager* manager, KvShape* shape, int value, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    int m_old;
    int m_new;
};
