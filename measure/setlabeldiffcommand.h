#pragma once

#include <QPointF>

#include "measure/kvcommand.h"

// The label offset of one shape; the old offset is the one the manager kept
// when the label drag began.
class SetLabelDiffCommand : public KvCommand
{
public:
    SetLabelDiffCommand(KvMeasureManager* manager, KvShape* shape, const QPointF& offset,
                        QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QPointF m_old;
    QPointF m_new;
};
