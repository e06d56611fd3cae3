#pragma once

#include "measure/kvcommand.h"

// The locked flag of one shape.
class SetLockCommand : public KvCommand
{
public:
    SetLockCommand(KvMeasureManager* manager, KvShape* shape, bool value, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    bool m_old;
    bool m_new;
};
