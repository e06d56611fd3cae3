/*
 * Moves a label undoably. The old offset comes from the manager, not the shape, so the command
 * must be built while the manager still holds that drag's starting offset.
 */
#include "measure/setlabeldiffcommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

SetLabelDiffCommand::SetLabelDiffCommand(KvMeasureManager* manager, KvShape* shape, const QPointF& offset,
                                         QUndoCommand* parent)
    : KvCommand(manager, shape, parent)
    , m_old(manager ? manager->labelOffsetAtPress() : QPointF())
    , m_new(offset)
{
}

void SetLabelDiffCommand::redo() { m_manager->setLabelOffset(m_shape, m_new); }

void SetLabelDiffCommand::undo() { m_manager->setLabelOffset(m_shape, m_old); }
