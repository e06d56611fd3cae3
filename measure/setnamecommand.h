/*
 * Declares a rename command holding its own copies of both names, which later renames of the shape
 * leave untouched.
 */
#pragma once

#include <QString>

#include "measure/kvcommand.h"

// The name of one shape.
class SetNameCommand : public KvCommand
{
public:
    SetNameCommand(KvMeasureManager* manager, KvShape* shape, const QString& value, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QString m_old;
    QString m_new;
};
