// The manager's shape list, current shape and the setters the undo
// commands call.
#include "measure/kvmeasuremanager.h"

#include <QHash>
#include <QSet>
#include <QPainter>
#include <QUndoStack>
#include <cmath>

#include "base/shapenames.h"
#include "measure/kvmeasurehost.h"
#include "measure/kvshape.h"
#include "measure/removeallshapescommand.h"

KvMeasureManager::KvMeasureManager()
{
    // The static initializer runs once however many managers are built. Registering the type lets
    // eMMsg pass through queued connections.
    static const int registered = [] {
        qRegisterMetaType<eMMsg>("eMMsg");
        return 1;
    }();
    Q_UNUSED(registered);
    m_undoStack = new QUndoStack(this);
}

KvMeasureManager::~KvMeasureManager()
{
    // The commands first: they delete the shapes they hold out of the list.
    // The page that listens to the stack may be half destroyed by now: the
    // stack's last signals reach nobody.
    m_undoStack->blockSignals(true);
    // Deleted by hand although the manager is its parent: QObject would delete it only after this
    // body, when the shapes its commands refer to are already gone.
    delete m_undoStack;
    m_undoStack = nullptr;
    m_current = nullptr;
    while (!m_shapes.isEmpty())
        delete m_shapes.takeLast();
    delete m_calibration;
    m_calibration = nullptr;
}

KvShape* KvMeasureManager::shapeAt(int index) const
{
    return (index >= 0 && index < m_shapes.size()) ? m_shapes[index] : nullptr;
}

int KvMeasureManager::indexOf(KvShape* shape) const
{
    return shape ? m_shapes.indexOf(shape) : -1;
}

void KvMeasureManager::refresh() { post(eMMsgRefresh, 0, -1); }

// The calibration shape is kept outside m_shapes and has to be deselected separately.
void KvMeasureManager::clearSelection()
{
    for (KvShape* s : m_shapes)
        s->setSelected(false);
    if (m_calibration)
        m_calibration->setSelected(false);
}

// Keeps one shape selected at most and posts nothing, so callers can finish their own changes
// before they announce the new current shape.
void KvMeasureManager::makeCurrent(KvShape* shape)
{
    clearSelection();
    m_current = shape;
    if (shape)
        shape->setSelected(true);
}

void KvMeasureManager::setCurrentShape(KvShape* shape)
{
    // Only a repeated non-null shape returns early. Null always goes through, so the selection is
    // cleared and the change posted even when nothing was current.
    if (shape && shape == m_current)
        return;
    makeCurrent(shape);
    post(eMMsgCurrentChanged);
}

bool KvMeasureManager::selectedEditable(const KvShape* s) const
{
    return s && s->isSelected() && s->isVisible() && !s->isLocked();
}

void KvMeasureManager::chooseCurrentAfterRemoval()
{
    if (m_shapes.isEmpty()) {
        makeCurrent(nullptr);
        post(eMMsgCurrentChanged);
        post(eMMsgRefresh);
        return;
    }
    // The last shape becomes current after a removal. With A, B, C and B current, removing C
    // leaves B last and only a refresh is posted; removing A makes C current and posts the change
    // too.
    if (m_shapes.last() == m_current) {
        post(eMMsgRefresh);
        return;
    }
    makeCurrent(m_shapes.last());
    post(eMMsgCurrentChanged);
    post(eMMsgRefresh);
}

// The number is one more than the count of listed shapes with the same short name: two of them
// give 3. The new shape must not be in the list yet, or it would count itself.
QString KvMeasureManager::makeShapeName(int type) const
{
    const QString prefix = shapeShortName(type);
    int n = 1;
    for (const KvShape* s : m_shapes) {
        if (shapeShortName(s->type()) == prefix)
            ++n;
    }
    return QStringLiteral("%1%2").arg(prefix).arg(n);
}

void KvMeasureManager::insertShape(KvShape* shape, int index)
{
    // A shape listed twice would be deleted twice by the destructor.
    if (!shape || m_shapes.contains(shape))
        return;
    if (shape->name().isEmpty())
        shape->setName(makeShapeName(shape->type()));
    // Any index that names no existing place means append, and is then replaced by the real
    // position for the message: with three shapes, -1 becomes 3.
    if (index < 0 || index >= m_shapes.size()) {
        m_shapes.append(shape);
        index = m_shapes.size() - 1;
    } else {
        m_shapes.insert(index, shape);
    }
    if (shape != m_current) {
        makeCurrent(shape);
        post(eMMsgCurrentChanged);
    }
    post(eMMsgShapeAdded, index);
}

// Takes the shape out of the list without deleting it; whoever asked for the removal has to keep
// or delete it.
void KvMeasureManager::removeShape(KvShape* shape)
{
    if (!shape)
        return;
    const int index = m_shapes.indexOf(shape);
    if (index >= 0)
        m_shapes.removeAt(index);
    if (m_current == shape)
        m_current = nullptr;
    shape->setSelected(false);
    post(eMMsgShapeRemoved, index);
    chooseCurrentAfterRemoval();
}

void KvMeasureManager::removeShapesAt(const QList<int>& indices)
{
    if (indices.isEmpty())
        return;
    // Runs from the back so that a removal does not shift the places still to come. This needs
    // ascending indices: for 1 and 3, place 3 goes first and 1 still names the same shape.
    for (int i = indices.size() - 1; i >= 0; --i) {
        const int index = indices[i];
        if (index >= 0 && index < m_shapes.size()) {
            KvShape* s = m_shapes.takeAt(index);
            s->setSelected(false);
            if (m_current == s)
                m_current = nullptr;
        }
        post(eMMsgShapeRemoved, index);
    }
    chooseCurrentAfterRemoval();
}

void KvMeasureManager::removeAllShapes()
{
    clearSelection();
    // Drops the pointers without deleting the shapes, so the caller must have taken hold of them
    // before.
    m_shapes.clear();
    m_current = nullptr;
    post(eMMsgCurrentChanged);
    post(eMMsgShapeRemoved, -1);
    post(eMMsgRefresh);
}

void KvMeasureManager::restoreShapes(const QList<KvShape*>& list)
{
    if (list.isEmpty())
        return;
    // Overwrites the list without deleting what it held; setShapes empties it first for that
    // reason. The list is complete before the first message goes out.
    m_shapes = list;
    for (int i = 0; i < m_shapes.size(); ++i)
        post(eMMsgShapeAdded, i);
    setCurrentShape(m_shapes.last());
}

void KvMeasureManager::setShapes(const QList<KvShape*>& list)
{
    if (list.isEmpty())
        return;
    QList<KvShape*> fresh;
    QSet<KvShape*> seen;
    for (KvShape* s : list) {
        // Nulls are dropped because later loops use each entry unchecked, and repeats because
        // every listed shape is deleted once per entry.
        if (s && !seen.contains(s)) {
            seen.insert(s);
            fresh.append(s);
        }
    }
    if (fresh.isEmpty())
        return;
    // A shape that comes without a name is named as a drawn one would be at
    // its place in the list: short name and its number among those.
    QHash<QString, int> numbers;
    for (KvShape* s : fresh) {
        const QString prefix = shapeShortName(s->type());
        // Shapes that have a name are counted too. Of three with one short name where only the
        // second is named, the others get 1 and 3.
        const int n = ++numbers[prefix];
        if (s->name().isEmpty())
            s->setName(prefix + QString::number(n));
    }
    // Shapes given from outside replace what the page holds: the edits of
    // the old list cannot be undone any more, and its shapes that the new
    // list does not hold are deleted.
    if (!m_shapes.isEmpty()) {
        // Must come before the deletions below, so that no command is left pointing at a deleted
        // shape.
        m_undoStack->clear();
        const QList<KvShape*> old = m_shapes;
        m_shapes.clear();
        // Without this, m_current could point at a deleted shape, and setCurrentShape would post
        // no change if the new last shape was current before.
        m_current = nullptr;
        for (KvShape* s : old) {
            if (!seen.contains(s))
                delete s;
        }
    }
    restoreShapes(fresh);
}

// Like the setters below it, changes the shape at once and pushes nothing on the undo stack.
void KvMeasureManager::setShapeColor(KvShape* shape, const QColor& color)
{
    if (!shape)
        return;
    shape->setPenColor(color);
    postShapeChanged(shape);
}

void KvMeasureManager::setLabelOffset(KvShape* shape, const QPointF& offset)
{
    if (!shape)
        return;
    shape->setLabelOffset(offset);
    postShapeChanged(shape);
}

void KvMeasureManager::setShapeLocked(KvShape* shape, bool locked)
{
    if (!shape)
        return;
    shape->setLocked(locked);
    postShapeChanged(shape);
}

void KvMeasureManager::setShapeName(KvShape* shape, const QString& name)
{
    if (!shape)
        return;
    shape->setName(name);
    postShapeChanged(shape);
}

void KvMeasureManager::setShapeVisible(KvShape* shape, bool visible)
{
    if (!shape)
        return;
    shape->setVisible(visible);
    postShapeChanged(shape);
}

void KvMeasureManager::setShapeWidth(KvShape* shape, int width)
{
    if (!shape)
        return;
    shape->setPenWidth(width);
    postShapeChanged(shape);
}

void KvMeasureManager::setShapeStyle(KvShape* shape, int style)
{
    if (!shape || shape->penStyle() == style)
        return;
    shape->setPenStyle(style);
    postShapeChanged(shape);
}

void KvMeasureManager::setShapeText(KvShape* shape, const QString& text)
{
    if (!shape || shape->text() == text)
        return;
    shape->setText(text);
    postShapeChanged(shape);
}

bool KvMeasureManager::fuzzyEqual(double a, double b)
{
    // A relative test is useless next to zero, where the smaller magnitude is 0, so a fixed bound
    // is used. Otherwise the difference may be a 1e-12 part of the smaller value: at 1000, 1e-10
    // apart is equal and 1e-8 apart is not.
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool KvMeasureManager::fuzzyEqual(const QPointF& a, const QPointF& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y());
}

void KvMeasureManager::setPointAt(KvShape* shape, int index, const QPointF& p)
{
    if (!shape)
        return;
    // An index that has no point yet cannot be compared and goes on to setPoint.
    if (index >= 0 && index < shape->pointCount() && fuzzyEqual(shape->point(index), p))
        return;
    shape->setPoint(index, p);
    shape->clampLabel();
    post(eMMsgRefresh);
}

void KvMeasureManager::setPoints(KvShape* shape, const QList<QPointF>& points)
{
    if (!shape)
        return;
    // Through setPoint first, as an edit sets them; then exactly the list,
    // since constrained shapes (horizontal and vertical lines) change only
    // one coordinate of an existing point in setPoint.
    for (int i = 0; i < points.size(); ++i)
        shape->setPoint(i, points[i]);
    shape->setControlPoints(points);
    postShapeChanged(shape);
}

void KvMeasureManager::postShapeChanged(KvShape* shape)
{
    post(eMMsgRefresh);
    // A shape outside m_shapes has no index to report and causes a refresh only.
    const int index = indexOf(shape);
    if (index >= 0)
        post(eMMsgShapeChanged, index);
}

QList<ShapeInfo> KvMeasureManager::shapeInfos() const
{
    QList<ShapeInfo> out;
    for (int i = 0; i < m_shapes.size(); ++i)
        out.append(fillShapeInfo(m_shapes[i], i));
    return out;
}

void KvMeasureManager::notifyProfile()
{
    const int t = m_current ? m_current->type() : -1;
    // The range relies on the enum keeping the line types together from eShapeHLine to
    // eShapeArrow. For any other type, or no current shape, two equal points at the origin are
    // sent.
    if (t >= eShapeHLine && t <= eShapeArrow)
        emit postProfileMsg(m_current->startPoint(), m_current->endPoint());
    else
        emit postProfileMsg(QPointF(0, 0), QPointF(0, 0));
}

void KvMeasureManager::copyShapes(QList<KvShape*>& list) const
{
    // Clearing does not delete what the list pointed to. The clones belong to the caller, and a
    // shape that cannot be cloned is left out, so places may differ from those in m_shapes.
    list.clear();
    for (const KvShape* s : m_shapes) {
        if (KvShape* c = cloneShape(s))
            list.append(c);
    }
}

void KvMeasureManager::mirrorHorizontal()
{
    for (KvShape* s : m_shapes)
        s->mirrorHorizontal();
    // The calibration line turns with the shapes so that it stays on the same part of the picture.
    if (m_calibration)
        m_calibration->mirrorHorizontal();
    post(eMMsgRefresh);
}

void KvMeasureManager::mirrorVertical()
{
    for (KvShape* s : m_shapes)
        s->mirrorVertical();
    if (m_calibration)
        m_calibration->mirrorVertical();
    post(eMMsgRefresh);
}

void KvMeasureManager::paint(QPainter* painter)
{
    if (!painter)
        return;
    // Only shapes that reach into what the painter shows are drawn: a page
    // of a large mosaic with many shapes repaints at the cost of those in view.
    const QRectF area = KvShape::shownArea(painter);
    // Tracks the last visible shape even when it lies out of view. If A is drawn and B after it is
    // not, the painter still has A's font and gets B's at the end, so the result does not depend
    // on the area shown.
    const KvShape* last = nullptr;
    bool lastDrawn = false;
    if (m_calibration) {
        if (m_calibration->isVisible()) {
            last = m_calibration;
            lastDrawn = m_calibration->drawWithin(painter, area);
        }
        // Sent on every paint while a calibration exists, even a hidden one.
        emit calibrationLengthChanged(m_calibration->length());
    }
    for (KvShape* s : m_shapes) {
        if (s->isVisible()) {
            last = s;
            lastDrawn = s->drawWithin(painter, area);
        }
    }
    // Drawing leaves the last shape's label font on the painter, and the
    // watermark drawn next starts from it.
    if (last && !lastDrawn)
        painter->setFont(last->labelFont());
}
