#pragma once

#include <QList>
#include <QPointF>

#include "measure/kvcommand.h"

// The control points of one shape; the old points are those the shape saved when
// the edit began.
class SetPtsCommand : public KvCommand
{
public:
    SetPtsCommand(KvMeasureManager* manager, KvShape* shape, const QList<QPointF>& value, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QList<QPointF> m_old;
    QList<QPointF> m_new;
};
