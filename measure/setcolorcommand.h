/*
 * Declares a command that keeps both colours by value, so undo and redo can repeat without
 * rereading the shape.
 */
#pragma once

#include <QColor>

#include "measure/kvcommand.h"

// The pen colour of one shape.
class SetColorCommand : public KvCommand
{
public:
    SetColorCommand(KvMeasureManager* manager, KvShape* shape, const QColor& value, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QColor m_old;
    QColor m_new;
};
