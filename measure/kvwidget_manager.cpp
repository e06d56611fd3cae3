// The canvas's side of its measurement manager: creation, mouse, paint and
// the process-wide values the shapes read. The manager is optional here so
// that the canvas builds on its own; with no manager every call is a no-op.
#include "measure/kvwidget.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoStack>

#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"

void KvWidget::createManager()
{
    m_manager = new KvMeasureManager();
    connect(m_manager, &KvMeasureManager::postMeasureMsg, this, &KvWidget::onRecvMeasureMsg);
    connect(m_manager, &KvMeasureManager::postProfileMsg, this, &KvWidget::onRecvProfileMsg);
    // The actions are children of the canvas and follow the stack, enabling themselves only while
    // there is something to undo or redo.
    QUndoStack* stack = m_manager->undoStack();
    m_undoAct = stack->createUndoAction(this);
    m_undoAct->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Z));
    m_redoAct = stack->createRedoAction(this);
    m_redoAct->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z));
    // A shortcut reacts only once its action is added to a widget; being its child is not enough.
    addAction(m_undoAct);
    addAction(m_redoAct);
}

void KvWidget::destroyManager()
{
    // The canvas owns the manager, so it is deleted here; the null pointer then sends later calls
    // into the checks of the methods below.
    delete m_manager;
    m_manager = nullptr;
}

QUndoStack* KvWidget::undoStack() const
{
    return m_manager ? m_manager->undoStack() : nullptr;
}

void KvWidget::managerPress(QMouseEvent* event, const QPointF& p)
{
    if (m_manager)
        m_manager->onMousePress(event, p);
}

void KvWidget::managerMove(QMouseEvent* event, const QPointF& p)
{
    if (m_manager)
        m_manager->onMouseMove(event, p);
}

void KvWidget::managerRelease(QMouseEvent* event, const QPointF& p)
{
    if (m_manager)
        m_manager->onMouseRelease(event, p);
}

void KvWidget::managerDoubleClick(QMouseEvent* event, const QPointF& p)
{
    if (m_manager)
        m_manager->onMouseDoubleClick(event, p);
}

void KvWidget::managerPaint(QPainter* painter)
{
    if (m_manager)
        m_manager->paint(painter);
}

void KvWidget::managerSelectTool()
{
    if (m_manager) {
        m_manager->setTool(eToolSelect);
        m_manager->setCurrentShape(nullptr);
    }
}

eCreationState KvWidget::managerCreationState() const
{
    // Without a manager no shape can be in creation, so the answer is idle.
    return m_manager ? m_manager->creationState() : eCreationIdle;
}

QSizeF KvWidget::currentBounds()
{
    // KvShape holds one value for all canvases, so this may be the image size of another page's
    // canvas.
    return KvShape::imageBounds();
}

void KvWidget::setCurrentBounds(const QSizeF& bounds)
{
    KvShape::setImageBounds(bounds);
}

void KvWidget::setPaintOffset(const QPointF& offset)
{
    // Also shared by all canvases: an offset set for one stays in force until the next call,
    // whichever canvas makes it.
    KvShape::setPaintOffset(offset);
}
