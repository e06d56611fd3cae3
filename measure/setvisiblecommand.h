#pragma once

#include "measure/kvcommand.h"

// The visible flag of one shape.
class SetVisibleCommand : public KvCommand
{
public:
    SetVisibleCommand(KvMeasureManager* manager, KvShape* shape, bool value, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    bool m_old;
    bool m_new;
};
