// The manager's commands from the main window and the results panel:
// nudging, deleting, selecting, applying an edited record, the calibration
// line and the scale bar.
#include "measure/kvmeasuremanager.h"

#include <QUndoStack>
#include <cmath>

#include "base/unithelpers.h"
#include "measure/addshapecommand.h"
#include "measure/kvmeasurehost.h"
#include "measure/kvshape.h"
#include "measure/removeallshapescommand.h"
#include "measure/removeshapecommand.h"
#include "measure/setcolorcommand.h"
#include "measure/setlockcommand.h"
#include "measure/setnamecommand.h"
#include "measure/setptscommand.h"
#include "measure/setstylecommand.h"
#include "measure/settextcommand.h"
#include "measure/setvisiblecommand.h"
#include "measure/setwidthcommand.h"

// Moves the selected editable shapes by step image pixels as one undo step. Y grows downwards, so
// up is negative: a step of 5 gives (0, -5) for eNudgeUp.
void KvMeasureManager::nudgeSelected(eNudge direction, int step)
{
    QPointF d;
    switch (direction) {
    case eNudgeLeft: d = QPointF(-step, 0); break;
    case eNudgeRight: d = QPointF(step, 0); break;
    case eNudgeUp: d = QPointF(0, -step); break;
    case eNudgeDown: d = QPointF(0, step); break;
    case eNudgeNone:
    default: return; // any other number moves nothing either
    }
    bool open = false;
    for (KvShape* s : m_shapes) {
        if (!selectedEditable(s))
            continue;
        // The macro opens at the first shape that may move, so a nudge with nothing editable
        // selected leaves no empty undo step.
        if (!open) {
            m_undoStack->beginMacro(QStringLiteral("update pts"));
            open = true;
        }
        // Saved before the move, as pressSelect does before a drag; saved later, these would
        // already be the moved points.
        s->saveEditPoints();
        s->moveBy(d);
        s->setDirty();
        post(eMMsgRefresh);
        m_undoStack->push(new SetPtsCommand(this, s, s->points()));
    }
    if (open)
        m_undoStack->endMacro();
}

void KvMeasureManager::deleteSelected()
{
    // The two lists run in parallel and in ascending order: with rows 1 and 3 selected, indices
    // holds 1 and 3, taken before the removal shifts any row.
    QList<KvShape*> shapes;
    QList<int> indices;
    for (int i = 0; i < m_shapes.size(); ++i) {
        if (m_shapes[i]->isSelected() && m_shapes[i] != m_calibration) {
            shapes.append(m_shapes[i]);
            indices.append(i);
        }
    }
    // Nothing selected: no undo step, the page stays as it is.
    if (shapes.isEmpty())
        return;
    m_undoStack->push(new RemoveShapeCommand(this, shapes, indices));
}

void KvMeasureManager::deleteAll()
{
    if (!m_shapes.isEmpty())
        m_undoStack->push(new RemoveAllShapesCommand(this, m_shapes));
}

void KvMeasureManager::clearAll()
{
    // The removal is pushed first and the stack cleared after it, so neither this removal nor an
    // earlier edit can be undone. In the other order the removal itself would stay undoable.
    deleteAll();
    m_undoStack->clear();
}

void KvMeasureManager::destroyShapes()
{
    // The undo steps refer to the shapes deleted here, so they go too.
    m_undoStack->clear();
    m_current = nullptr;
    delete m_calibration;
    m_calibration = nullptr;
    while (!m_shapes.isEmpty())
        delete m_shapes.takeLast();
    post(eMMsgRefresh);
}

void KvMeasureManager::selectShape(int row, bool add)
{
    if (!add)
        clearSelection();
    KvShape* s = shapeAt(row);
    if (!s)
        s = m_current;
    if (s) {
        m_current = s;
        s->setSelected(true);
    }
    post(eMMsgRefresh);
}

void KvMeasureManager::selectRange(int first, int last)
{
    clearSelection();
    if (first < 0 || last < 0)
        return;
    // The ends may come in either order: 5 and 2 select rows 2 to 5.
    for (int i = std::min(first, last); i <= std::max(first, last); ++i) {
        KvShape* s = shapeAt(i);
        if (!s)
            s = m_current;
        if (s)
            s->setSelected(true);
    }
    post(eMMsgRefresh);
}

void KvMeasureManager::applyShapeInfo(const ShapeInfo& info)
{
    KvShape* r = shapeAt(info.row);
    if (!r)
        return;
    if (r != m_current)
        setCurrentShape(r);
    m_undoStack->beginMacro(QStringLiteral("update info"));
    if (info.visible != r->isVisible())
        m_undoStack->push(new SetVisibleCommand(this, r, info.visible));
    if (info.locked != r->isLocked())
        m_undoStack->push(new SetLockCommand(this, r, info.locked));
    if (info.name != r->name())
        m_undoStack->push(new SetNameCommand(this, r, info.name));
    r->setShownItems(info.labelShown);
    if (info.penWidth != r->penWidth())
        m_undoStack->push(new SetWidthCommand(this, r, info.penWidth));
    if (info.penColor != r->penColor())
        m_undoStack->push(new SetColorCommand(this, r, info.penColor));
    if (info.penStyle != r->penStyle())
        m_undoStack->push(new SetStyleCommand(this, r, info.penStyle));
    if (info.text != r->text())
        m_undoStack->push(new SetTextCommand(this, r, info.text));
    // Saved before the points change, since setPointAt and moveBy act at once and the command is
    // pushed only after them.
    r->saveEditPoints();
    const double f = KvMeasureHost::unitFactor();
    // The record's points are in the display unit, and dividing by the factor gives pixels: with a
    // factor of 0.5, a start of (10, 20) becomes (20, 40). A point with both coordinates zero
    // counts as not given.
    if (!info.start.isNull() && !info.end.isNull()) {
        setPointAt(r, 0, info.start / f);
        setPointAt(r, 1, info.end / f);
    }
    if (!info.center.isNull()) {
        // center() is read after the ends were set, so a given centre has the last word: wanted at
        // x 100 and now at 90, the shape moves by 10.
        r->moveBy(info.center / f - r->center());
        post(eMMsgRefresh);
    }
    m_undoStack->push(new SetPtsCommand(this, r, r->points()));
    m_undoStack->endMacro();
}

void KvMeasureManager::setCalibrationMode(bool on)
{
    if (!on) {
        // The pointer is reset before the line is deleted, so that setCurrentShape does not meet a
        // deleted shape.
        if (m_current == m_calibration)
            m_current = nullptr;
        delete m_calibration;
        m_calibration = nullptr;
        setCurrentShape(nullptr);
        return;
    }
    // The new line is made before the old one is deleted, so a failure here leaves the existing
    // calibration line in place.
    KvShape* line = createShape(eShapeCalibration);
    if (!line)
        return;
    if (m_current == m_calibration)
        m_current = nullptr;
    delete m_calibration;
    m_calibration = line;
    KvMeasureHost* host = KvMeasureHost::instance();
    const QPointF c = host ? host->viewOrigin() : QPointF(KvShape::imageBounds().width() / 2,
                                                          KvShape::imageBounds().height() / 2);
    const double w = host ? host->visibleImageWidth() : KvShape::imageBounds().width();
    // Half the line's length in whole pixels: a width of 1005 gives 301, so the line is 602 pixels
    // long.
    const double h = std::trunc(0.3 * w);
    line->setPoint(0, QPointF(c.x() - h, c.y()));
    line->setPoint(1, QPointF(c.x() + h, c.y()));
    line->updateDecorPoints();
    line->updateDerivedPoints();
    setCurrentShape(line);
}

void KvMeasureManager::addScaleBar(float length, int unit)
{
    KvShape* bar = createShape(eShapeScaleBar);
    if (!bar)
        return;
    const double pixels = double(length) / pixelsPerMeter(KvMeasureHost::resolution(), eLengthUnit(unit));
    // The bar belongs to this method until pushAdd hands it to the undo command, so a refused
    // length has to delete it here.
    if (!setScaleBarLength(bar, pixels)) {
        delete bar; // the dialog refuses such lengths; nothing is added
        return;
    }
    const QSizeF b = KvShape::imageBounds();
    bar->setPoint(0, QPointF(b.width() * 0.5, b.height() * 0.5));
    bar->updateDecorPoints();
    pushAdd(bar);
}
