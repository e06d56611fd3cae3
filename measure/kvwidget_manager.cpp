// The canvas's side of its measurement manager: creation, mouse, paint and
// the process-wide values the shapes read. The manager is optional here so
// that the canvas builds on its own; with no manager every call is a no-op.
#include "measure/kvwidget.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoStack>

#if __has_include("measure/kvmeasuremanager.h")
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#define KV_WITH_MANAGER 1
#else
namespace {
QSizeF g_bounds(0, 0);
QPointF g_paintOffset(0, 0);
} // namespace
#endif

void KvWidget::createManager()
{
#ifdef KV_WITH_MANAGER
    m_manager = new KvMeasureManager();
    connect(m_manager, &KvMeasureManager::postMeasureMsg, this, &KvWidget::onRecvMeasureMsg);
    connect(m_manager, &KvMeasureManager::postProfileMsg, this, &KvWidget::onRecvProfileMsg);
    QUndoStack* stack = m_manager->undoStack();
    m_undoAct = stack->createUndoAction(this);
    m_undoAct->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Z));
    m_redoAct = stack->createRedoAction(this);
    m_redoAct->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z));
    addAction(m_undoAct);
    addAction(m_redoAct);
#endif
}

void KvWidget::destroyManager()
{
#ifdef KV_WITH_MANAGER
    delete m_manager;
#endif
    m_manager = nullptr;
}

QUndoStack* KvWidget::undoStack() const
{
#ifdef KV_WITH_MANAGER
    return m_manager ? m_manager->undoStack() : nullptr;
#else
    return nullptr;
#endif
}

void KvWidget::managerPress(QMouseEvent* event, const QPointF& p)
{
#ifdef KV_WITH_MANAGER
    if (m_manager)
        m_manager->onMousePress(event, p);
#endif
}

void KvWidget::managerMove(QMouseEvent* event, const QPointF& p)
{
#ifdef KV_WITH_MANAGER
    if (m_manager)
        m_manager->onMouseMove(event, p);
#endif
}

void KvWidget::managerRelease(QMouseEvent* event, const QPointF& p)
{
#ifdef KV_WITH_MANAGER
    if (m_manager)
        m_manager->onMouseRelease(event, p);
#endif
}

void KvWidget::managerDoubleClick(QMouseEvent* event, const QPointF& p)
{
#ifdef KV_WITH_MANAGER
    if (m_manager)
        m_manager->onMouseDoubleClick(event, p);
#endif
}

void KvWidget::managerPaint(QPainter* painter)
{
#ifdef KV_WITH_MANAGER
    if (m_manager)
        m_manager->paint(painter);
#endif
}

void KvWidget::managerSelectTool()
{
#ifdef KV_WITH_MANAGER
    if (m_manager) {
        m_manager->setTool(eMeasureTool(1));
        m_manager->setCurrentShape(nullptr);
    }
#endif
}

int KvWidget::managerCreationState() const
{
#ifdef KV_WITH_MANAGER
    return m_manager ? m_manager->creationState() : 0;
#else
    return 0;
#endif
}

QSizeF KvWidget::currentBounds()
{
#ifdef KV_WITH_MANAGER
    return KvShape::imageBounds();
#else
    return g_bounds;
#endif
}

void KvWidget::setCurrentBounds(const QSizeF& bounds)
{
#ifdef KV_WITH_MANAGER
    KvShape::setImageBounds(bounds);
#else
    g_bounds = bounds;
#endif
}

void KvWidget::setPaintOffset(const QPointF& offset)
{
#ifdef KV_WITH_MANAGER
    KvShape::setPaintOffset(offset);
#else
    g_paintOffset = offset;
#endif
}
