/*
 * Replaces a shape's text undoably. Both strings are fixed at construction, so the command must be
 * created while the shape still has its old text.
 */
#include "measure/settextcommand.h"

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

SetTextCommand::SetTextCommand(KvMeasureManager* manager, KvShape* shape, const QString& value, QUndoCommand* parent)
    : KvCommand(manager, shape, parent)
    , m_old(shape ? shape->text() : QString())
    , m_new(value)
{
}

void SetTextCommand::redo() { m_manager->setShapeText(m_shape, m_new); }

void SetTextCommand::undo() { m_manager->setShapeText(m_shape, m_old); }
