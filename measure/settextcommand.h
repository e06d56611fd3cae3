/*
 * Declares a text-change command that stores whole strings, not differences, so either direction
 * simply sets one of them.
 */
#pragma once

#include <QString>

#include "measure/kvcommand.h"

// The text of a text shape.
class SetTextCommand : public KvCommand
{
public:
    SetTextCommand(KvMeasureManager* manager, KvShape* shape, const QString& value, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QString m_old;
    QString m_new;
};
