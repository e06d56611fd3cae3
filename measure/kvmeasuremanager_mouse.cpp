// The manager's mouse state machine: drawing with the tools, and selecting,
// moving, resizing and label dragging with the select tool.
#include "measure/kvmeasuremanager.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QUndoStack>

#include "measure/addshapecommand.h"
#include "measure/kvmeasurehost.h"
#include "measure/kvmeasuretooltable.h"
#include "measure/kvshape.h"
#include "measure/setlabeldiffcommand.h"
#include "measure/setptscommand.h"

namespace {
// For these types a handle index is an eBoxHandle and dragging goes through resizeByHandle; for
// other types the index is that of a point. moveSelect and updateCursor both depend on this split.
bool isBoxType(int type)
{
    return type == eShapeRect || type == eShapeEllipse || type == eShapeText;
}

// The event may be null or lack the modifier; then the host's answer counts, and without a host
// the key is taken as not held.
bool ctrlHeld(const QMouseEvent* event)
{
    if (event && (event->modifiers() & Qt::ControlModifier))
        return true;
    KvMeasureHost* host = KvMeasureHost::instance();
    return host && host->ctrlHeld();
}
} // namespace

int KvMeasureManager::toolShapeType(int tool)
{
    return KvMeasureToolTable::shapeType(tool);
}

int KvMeasureManager::toolPointCount(int tool)
{
    return KvMeasureToolTable::pointCount(tool);
}

void KvMeasureManager::setTool(eMeasureTool tool)
{
    // A text box still waiting for its second corner holds no text: a
    // change of tool leaves nothing of it.
    if (textBoxPending())
        dropDrawnShape();
    // Changed only after the check above, because textBoxPending needs the old tool and creation
    // state to recognise the unfinished box.
    m_tool = tool;
    m_creationState = (tool == eToolScaleBar || tool == eToolCalibration) ? eCreationNoShape : eCreationIdle;
    m_pointCount = 0;
    if (tool == eToolSelect)
        post(eMMsgSelectTool);
}

KvShape* KvMeasureManager::shapeUnder(const QPointF& p)
{
    if (m_calibration && m_calibration->hitTest(p))
        return m_calibration;
    for (KvShape* s : m_shapes) {
        if (s->hitTest(p) || s->labelHit(p))
            return s;
    }
    return nullptr;
}

// Pushing runs the command at once. The presses and moves that follow work on m_current, so that
// has to be the shape added here.
void KvMeasureManager::pushAdd(KvShape* shape)
{
    m_undoStack->push(new AddShapeCommand(this, shape));
}

void KvMeasureManager::onMousePress(QMouseEvent* event, const QPointF& p)
{
    // A null event counts as a press of the left button.
    const Qt::MouseButton button = event ? event->button() : Qt::LeftButton;
    if (button == Qt::RightButton) {
        pressRight();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (event)
        event->accept();
    if (m_tool == eToolSelect)
        pressSelect(event, p);
    else
        pressDraw(p);
}

// Decides what the coming drag will do and sets the matching flag: a handle, a label or whole
// shapes. moveSelect acts on the flags and releaseSelect turns the result into undo steps and
// clears them.
void KvMeasureManager::pressSelect(QMouseEvent* event, const QPointF& p)
{
    // The current shape's handles are tested before any outline, so a handle lying over another
    // shape still resizes the current one.
    if (m_current && m_current->hitHandle(p)) {
        m_movingHandle = true;
        m_handleIndex = m_current->handleIndexAt(p);
        m_current->saveEditPoints();
        m_moveAnchor = m_labelAnchor = p;
        return;
    }
    KvShape* r = shapeUnder(p);
    if (!r) {
        setCurrentShape(nullptr);
        m_moveAnchor = m_labelAnchor = p;
        return;
    }
    // With Ctrl the hit shape joins the selection instead of replacing it. A hit on the
    // calibration line keeps the current shape as the pick.
    if (ctrlHeld(event)) {
        KvShape* pick = (r == m_calibration) ? m_current : r;
        if (pick) {
            m_current = pick;
            pick->setSelected(true);
        }
        post(eMMsgRefresh);
        post(eMMsgSelectRow, indexOf(r));
    } else if (r != m_current) {
        setCurrentShape(r);
    }
    // Both flags can be set by one press, where one shape's label lies on another's outline.
    // moveSelect then moves the label and leaves the shapes alone.
    bool onLabel = false;
    bool onShape = m_calibration && m_calibration->hitTest(p);
    for (KvShape* s : m_shapes) {
        onLabel = onLabel || s->labelHit(p);
        onShape = onShape || s->hitTest(p);
    }
    if (onLabel) {
        m_movingLabel = true;
        m_labelOffsetAtPress = r->labelOffset();
    }
    if (onShape) {
        m_movingShapes = true;
        // The argument is null when there is no calibration line, so selectedEditable has to
        // answer false for null: its result guards the call below.
        if (selectedEditable(m_calibration))
            m_calibration->saveEditPoints();
        for (KvShape* s : m_shapes) {
            if (selectedEditable(s))
                s->saveEditPoints();
        }
    }
    m_moveAnchor = m_labelAnchor = p;
}

// The first press creates the shape and later presses fix its points. For a tool of 4 points,
// m_pointCount goes 1, 2, 3 and 4 with the presses, and at 4 the state is idle again. Between
// presses the point at index m_pointCount follows the mouse.
void KvMeasureManager::pressDraw(const QPointF& p)
{
    const int type = toolShapeType(m_tool);
    if (type < 0)
        return; // scale bar, calibration and unknown tools
    // A polygon has no final count, so a press only fixes the point that follows the mouse: with
    // one point placed, it fixes index 1, m_pointCount becomes 2 and the next move sets index 2.
    // pressRight ends the polygon.
    if (m_tool == eToolPolygon && m_creationState == eCreationDrawing) {
        if (m_current) {
            setPointAt(m_current, m_pointCount, p);
            m_pointCount = m_current->pointCount();
        }
        return;
    }
    if (m_tool == eToolText && m_creationState == eCreationDrawing) {
        finishTextBox(p); // the press at the second corner
        return;
    }
    // The curve and point tools start a new shape at each press, whatever the state; the others
    // only when nothing is being drawn.
    if (m_tool == eToolCurve || m_tool == eToolPoint || m_creationState == eCreationIdle) {
        KvShape* shape = createShape(type);
        if (!shape)
            return;
        // The first point is set before the push, so the shape already has a position when it is
        // added.
        setPointAt(shape, 0, p);
        pushAdd(shape);
        if (m_tool != eToolPoint) {
            m_pointCount = 1;
            m_creationState = eCreationDrawing;
        }
        return;
    }
    if (!m_current)
        return;
    setPointAt(m_current, m_pointCount, p);
    m_pointCount = std::min(m_pointCount + 1, m_current->pointCount());
    if (m_pointCount < toolPointCount(m_tool))
        return;
    m_creationState = eCreationIdle;
    m_pointCount = 0;
}

// Image distances are scaled to the screen first. With a drag distance of 10, an offset of (20,
// 10) at scale 0.5 counts as 15 and is a drag; at scale 0.1 it counts as 3 and is a click. A scale
// of zero or less is taken as 1.
bool KvMeasureManager::isDrag(const QPointF& from, const QPointF& to)
{
    // The platform's distance between a click and a drag, in screen pixels.
    const double zoom = KvMeasureHost::scale() > 0 ? KvMeasureHost::scale() : 1.0;
    return (to - from).manhattanLength() * zoom >= QGuiApplication::styleHints()->startDragDistance();
}

void KvMeasureManager::dropDrawnShape()
{
    // The shape's addition is the last undo step: it is undone and dropped
    // with the shape, so that no redo brings back a shape never drawn.
    const int top = m_undoStack->index() - 1;
    // If the last step is not the addition of the current shape, nothing is undone and only the
    // drawing state is reset, so no unrelated edit is lost.
    const auto* add = top >= 0 ? dynamic_cast<const AddShapeCommand*>(m_undoStack->command(top)) : nullptr;
    if (add && m_current && add->shape() == m_current) {
        // The stack holds its commands as const; this one is the manager's own.
        const_cast<AddShapeCommand*>(add)->dropWhenUndone();
        m_undoStack->undo();
    }
    m_creationState = eCreationIdle;
    m_pointCount = 0;
}

bool KvMeasureManager::textBoxPending() const
{
    return m_tool == eToolText && m_creationState == eCreationDrawing && m_current && m_current->type() == eShapeText;
}

void KvMeasureManager::releaseTextBox(const QPointF& p)
{
    // A drag's release is the second corner; after a click the box follows
    // the pointer until the press at its second corner.
    if (textBoxPending() && !isDrag(m_current->point(0), p))
        return;
    // Also reached when no box is pending any more; finishTextBox then just resets the drawing
    // state.
    finishTextBox(p);
}

void KvMeasureManager::finishTextBox(const QPointF& p)
{
    if (!m_current || m_current->type() != eShapeText) {
        m_creationState = eCreationIdle;
        m_pointCount = 0;
        return;
    }
    setPointAt(m_current, 1, p);
    // The second corner on the first one (a click on the spot) makes no box.
    if (m_current->pointCount() != 2 || !isDrag(m_current->point(0), m_current->point(1))) {
        dropDrawnShape();
        return;
    }
    // Reset before the host is asked, so that nothing happening during the question finds a box
    // still pending.
    m_creationState = eCreationIdle;
    m_pointCount = 0;
    KvMeasureHost* host = KvMeasureHost::instance();
    QString text;
    if (host && host->askShapeText(&text)) {
        // The text is set directly, not by a command, so it comes and goes with the box's own undo
        // step. The pointer is tested again because it may have changed during the question.
        if (m_current && m_current->text() != text)
            m_current->setText(text);
        post(eMMsgRefresh);
    } else {
        m_undoStack->undo(); // cancelled: the box goes again
    }
}

void KvMeasureManager::finishCurve()
{
    // A curve is drawn by dragging: a click leaves one point, or several
    // on the spot, which neither show nor measure anything.
    m_creationState = eCreationIdle;
    m_pointCount = 0;
    if (!m_current || m_current->type() != eShapeCurve)
        return;
    // Every point is compared with the first, not just the last one, since a curve drawn as a loop
    // ends where it began.
    const QPointF first = m_current->point(0);
    for (const QPointF& q : m_current->points()) {
        if (isDrag(first, q))
            return;
    }
    dropDrawnShape();
}

// Goes back one stage per press: it clears the current shape in the select tool, ends or removes a
// shape being drawn, and with nothing being drawn returns to the select tool.
void KvMeasureManager::pressRight()
{
    if (m_tool == eToolSelect) {
        setCurrentShape(nullptr);
        return;
    }
    if (m_tool == eToolPolygon && m_creationState == eCreationDrawing) {
        // Only the point following the mouse goes; the placed ones stay.
        if (m_current && m_current->pointCount() > m_pointCount) {
            m_current->removeLastPoint();
            m_current->setDirty();
            post(eMMsgRefresh);
        }
        m_pointCount = 0;
        m_creationState = eCreationIdle;
        return;
    }
    if (textBoxPending()) {
        dropDrawnShape(); // no text yet: nothing to redo either
        return;
    }
    if (m_creationState == eCreationDrawing && m_current && toolShapeType(m_tool) >= 0 && m_tool != eToolPoint) {
        m_undoStack->undo();
        m_creationState = eCreationIdle;
        m_pointCount = 0;
        return;
    }
    m_pointCount = 0;
    m_tool = eToolSelect;
    m_creationState = eCreationIdle;
    post(eMMsgSelectTool);
}

void KvMeasureManager::onMouseMove(QMouseEvent* event, const QPointF& p)
{
    Q_UNUSED(event);
    updateCursor(p);
    if (!selectedEditable(m_current) || m_tool < eToolSelect || m_tool > eTool4PtVertical)
        return;
    // Set by a move, not by the press, so a click without a move gives releaseSelect nothing to
    // push.
    m_pointsChanged = m_movingShapes || m_movingHandle;
    m_labelChanged = m_movingLabel;
    if (m_tool == eToolSelect) {
        moveSelect(p);
        return;
    }
    if (m_tool == eToolPoint || m_tool == eToolScaleBar || m_tool == eToolCalibration)
        return;
    if (m_creationState != eCreationDrawing)
        return;
    // Repeated moves overwrite the same index, so the point follows the mouse. For a curve the
    // count then advances, and each move adds a further point.
    setPointAt(m_current, m_pointCount, p);
    if (m_tool == eToolCurve)
        m_pointCount = m_current->pointCount();
}

void KvMeasureManager::moveSelect(const QPointF& p)
{
    if (m_movingHandle) {
        const int type = m_current->type();
        if (isBoxType(type))
            resizeByHandle(m_current, eBoxHandle(m_handleIndex), p);
        else if (type != eShapePoint && type != eShapeCurve)
            setPointAt(m_current, m_handleIndex, p);
        return;
    }
    if (m_movingLabel) {
        // Adds the travel since the last move, which is why the anchor advances each time: from x
        // 10, moves to 15 and 18 add 5 and 3. A fixed anchor would add the first 5 twice. The
        // shapes below move in the same way.
        m_current->setLabelOffset(m_current->labelOffset() + (p - m_labelAnchor));
        m_labelAnchor = p;
        m_current->clampLabel();
        post(eMMsgRefresh);
        return;
    }
    if (m_movingShapes) {
        const QPointF d = p - m_moveAnchor;
        m_moveAnchor = p;
        if (selectedEditable(m_calibration))
            m_calibration->moveBy(d);
        for (KvShape* s : m_shapes) {
            if (selectedEditable(s)) {
                s->moveBy(d);
                post(eMMsgRefresh);
            }
        }
    }
}

// Point 0 holds the left and top edges, point 1 the right and bottom ones, and edges not named by
// the handle stay. Dragging eBoxBottomLeft of (10, 10)-(50, 40) to (5, 60) gives (5, 10)-(50, 60).
// The points are not reordered when the edges cross.
void KvMeasureManager::resizeByHandle(KvShape* shape, eBoxHandle h, const QPointF& p)
{
    if (!shape || shape->pointCount() < 2)
        return;
    QPointF p0 = shape->point(0);
    QPointF p1 = shape->point(1);
    switch (h) {
    case eBoxTopLeft: p0 = p; break;
    case eBoxLeft: p0.setX(p.x()); break;
    case eBoxBottomLeft: p0.setX(p.x()); p1.setY(p.y()); break;
    case eBoxTop: p0.setY(p.y()); break;
    case eBoxBottom: p1.setY(p.y()); break;
    case eBoxTopRight: p0.setY(p.y()); p1.setX(p.x()); break;
    case eBoxRight: p1.setX(p.x()); break;
    case eBoxBottomRight: p1 = p; break;
    default: return; // no handle of a box
    }
    shape->setPoint(0, p0);
    shape->setPoint(1, p1);
    shape->clampLabel();
    post(eMMsgRefresh);
}

void KvMeasureManager::onMouseRelease(QMouseEvent* event, const QPointF& p)
{
    // The drawing tools that draw while the button is held end with it.
    const bool leftRelease = !event || event->button() == Qt::LeftButton;
    if (m_tool == eToolSelect) {
        if (event)
            event->accept();
        releaseSelect();
    } else if (m_tool == eToolCurve) {
        // Only the left button ends the curve; releasing another one during the drag leaves it
        // being drawn.
        if (m_creationState == eCreationDrawing && leftRelease)
            finishCurve();
    } else {
        if (event)
            event->accept();
        if (m_tool == eToolText && m_creationState == eCreationDrawing && leftRelease)
            releaseTextBox(p);
    }
    updateCursor(p);
    notifyProfile();
}

void KvMeasureManager::releaseSelect()
{
    if (m_movingShapes) {
        if (selectedEditable(m_calibration))
            m_calibration->setDirty();
        for (KvShape* s : m_shapes) {
            if (selectedEditable(s))
                s->setDirty();
        }
    }
    if (m_current && m_pointsChanged) {
        if (m_calibration)
            post(eMMsgRefresh);
        // One drag is one undo step; shapes whose points did not change
        // and the calibration line (whose moves are not undoable) are left out.
        QList<KvShape*> changed;
        // A handle drag changes the current shape alone, while a move changes every selected
        // editable one.
        if (m_movingHandle) {
            if (m_current != m_calibration)
                changed.append(m_current);
        } else {
            for (KvShape* s : m_shapes) {
                if (selectedEditable(s))
                    changed.append(s);
            }
        }
        // Runs backwards because removeAt shifts the later entries. A drag that moved only a label
        // can arrive here too, and its shapes drop out as unchanged.
        for (int i = changed.size() - 1; i >= 0; --i) {
            if (changed[i]->savedPoints() == changed[i]->points())
                changed.removeAt(i);
        }
        if (!changed.isEmpty()) {
            m_undoStack->beginMacro(QStringLiteral("update pts"));
            for (KvShape* s : changed) {
                s->setDirty();
                m_undoStack->push(new SetPtsCommand(this, s, s->points()));
            }
            m_undoStack->endMacro();
        }
    }
    if (m_current && m_labelChanged && m_current != m_calibration)
        m_undoStack->push(new SetLabelDiffCommand(this, m_current, m_current->labelOffset()));
    // Cleared after the push, so labelOffsetAtPress() still gives the offset from before the drag
    // while the label command is made.
    m_labelOffsetAtPress = QPointF(0, 0);
    // onMouseMove does not look at the buttons, so a flag left set would go on dragging after the
    // release.
    m_movingShapes = m_movingHandle = m_movingLabel = m_pointsChanged = m_labelChanged = false;
    m_handleIndex = -1;
}

// Shows what a press at p would do, or what the running drag is doing. Handles come before labels
// and labels before outlines, in line with pressSelect and moveSelect.
void KvMeasureManager::updateCursor(const QPointF& p)
{
    if (m_tool != eToolSelect) {
        post(eMMsgCursor, eCursorShape, Qt::CrossCursor);
        return;
    }
    const bool dragging = m_movingShapes || m_movingLabel;
    if (dragging && m_movingHandle) {
        post(eMMsgCursor, eCursorOwn, eCursorNormal);
        return;
    }
    if (!dragging && ((m_current && m_current->hitHandle(p)) || m_movingHandle)) {
        int shape = Qt::SizeAllCursor;
        if (m_current && isBoxType(m_current->type())) {
            const QPointF p0 = m_current->point(0);
            const QPointF p1 = m_current->point(1);
            // The sign tells which diagonal the two points span. (10, 10) and (50, 40) give 1200,
            // so the top left handle gets the falling diagonal; (50, 10) and (10, 40) give -1200
            // and the rising one.
            const double s = (p0.y() - p1.y()) * (p0.x() - p1.x());
            // During a drag the stored index is used, since the pointer may no longer be on the
            // handle.
            const eBoxHandle h = eBoxHandle(m_movingHandle ? m_handleIndex : m_current->handleIndexAt(p));
            switch (h) {
            case eBoxTopLeft: case eBoxBottomRight: shape = s >= 0 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor; break;
            case eBoxLeft: case eBoxRight: shape = Qt::SizeHorCursor; break;
            case eBoxBottomLeft: case eBoxTopRight: shape = s >= 0 ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor; break;
            case eBoxTop: case eBoxBottom: shape = Qt::SizeVerCursor; break;
            default: shape = Qt::SizeAllCursor; break; // no handle of a box
            }
        }
        post(eMMsgCursor, eCursorShape, shape);
        return;
    }
    if (!m_movingShapes) {
        bool onLabel = m_movingLabel;
        for (KvShape* s : m_shapes)
            onLabel = onLabel || s->labelHit(p);
        if (onLabel) {
            post(eMMsgCursor, eCursorOwn, eCursorMoveLabel);
            return;
        }
    }
    if (!m_movingHandle && !m_movingLabel) {
        bool onShape = m_movingShapes || (m_calibration && m_calibration->hitTest(p));
        for (KvShape* s : m_shapes)
            onShape = onShape || s->hitTest(p);
        if (onShape) {
            post(eMMsgCursor, eCursorOwn, eCursorMoveShape);
            return;
        }
    }
    post(eMMsgCursor, eCursorOwn, eCursorNormal);
}

bool KvMeasureManager::onMouseDoubleClick(QMouseEvent* event, const QPointF& p)
{
    if (m_tool != eToolSelect)
        return false;
    if (event)
        event->accept();
    clearSelection();
    KvShape* r = shapeUnder(p);
    KvMeasureHost* host = KvMeasureHost::instance();
    if (!r || r == m_calibration || !host)
        return false;
    // The record carries the row, and applyShapeInfo finds the shape again by it, so the list must
    // keep its order while the host edits the record.
    ShapeInfo info = fillShapeInfo(r, indexOf(r));
    if (host->editShapeInfo(&info))
        applyShapeInfo(info);
    // True also when the edit was cancelled: the double click was still used.
    return true;
}
