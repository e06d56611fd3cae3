/*
 * Puts one editor widget, chosen by kind, behind a common set of getters and setters for a table
 * cell or dialog row. The constructor builds the editor and forwards its change signal to
 * contentChanged. Each accessor then casts m_editor to the class it needs, so a call that does not
 * suit the kind does nothing or returns a neutral value. Editable and locked states are kept here
 * and either handed to the text, number and point editors or turned into the enabled state of the
 * others.
 */
#include "measure/kvmeasureitem.h"

#include <QHBoxLayout>
#include <QLayout>

#include "base/measurenames.h"
#include "measure/infobaseitem.h"
#include "measure/infopointitem.h"
#include "measure/labelitem.h"
#include "measure/lockitem.h"
#include "measure/measuretypes.h"
#include "measure/pencoloritem.h"
#include "measure/penstyleitem.h"
#include "measure/penwidthitem.h"
#include "measure/visibleitem.h"

KvMeasureItem::KvMeasureItem(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    switch (m_kind) {
    case Kind::Visible: {
        auto* e = new VisibleItem(this);
        // The start state is set before the signal is connected, so building the cell does not
        // emit contentChanged.
        e->setState(true);
        connect(e, &CButtonItem::buttonStateDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case Kind::Lock: {
        auto* e = new LockItem(this);
        e->setState(false);
        connect(e, &CButtonItem::buttonStateDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case Kind::LabelItems: {
        auto* e = new LabelItem(this);
        connect(e, &LabelItem::labelStatesDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case Kind::PenWidth: {
        auto* e = new PenWidthItem(this);
        connect(e, &PenWidthItem::penWidthDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case Kind::PenColor: {
        auto* e = new PenColorItem(this);
        connect(e, &PenColorItem::penColorDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case Kind::PenStyle: {
        auto* e = new PenStyleItem(this);
        connect(e, &PenStyleItem::penStyleDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case Kind::Point: {
        auto* e = new InfoPointItem(this);
        connect(e, &InfoPointItem::pointChannged, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case Kind::Text:
    case Kind::LongText:
    case Kind::Number: {
        // One editor class serves three kinds and is told which one it is. The accessors for text
        // and value therefore have to check m_kind as well as the cast.
        auto* e = new InfoBaseItem(m_kind, this);
        connect(e, &InfoBaseItem::contentDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Every kind has set m_editor by this point. contentWidth and applyEnabled rely on that and
    // use the pointer without a check.
    layout->addWidget(m_editor);
    setMinimumWidth(minimumWidthOf(m_kind));
    // m_editable starts false, so the button, label and pen editors are disabled until
    // setEditable(true) is called.
    applyEnabled();
}

KvMeasureItem::Kind KvMeasureItem::kindOfCaption(const QString& caption)
{
    // The code is checked against the ends of the enum before the cast, so no Kind without an
    // enumerator can arise: 9 gives Point, while -1 or 10 gives Number. Renumbering Kind means
    // keeping propertyColumnIndex in step.
    const int code = propertyColumnIndex(caption);
    return code < int(Kind::Visible) || code > int(Kind::Point) ? Kind::Number : Kind(code);
}

int KvMeasureItem::minimumWidthOf(Kind kind)
{
    switch (kind) {
    case Kind::Visible:
    case Kind::Lock:
        return 60;
    case Kind::LabelItems:
    case Kind::PenWidth:
    case Kind::PenColor:
    case Kind::PenStyle:
        return 90;
    case Kind::Point:
        return 140;
    case Kind::Text:
    case Kind::LongText:
    case Kind::Number:
        break;
    }
    return 100;
}

int KvMeasureItem::contentWidth() const
{
    // A chooser shows its entries whole only at its size hint.
    const bool chooser = m_kind == Kind::LabelItems || m_kind == Kind::PenColor || m_kind == Kind::PenStyle;
    // The result is never below the minimum set in the constructor. A pen color cell with a size
    // hint of 120 and no margins needs 120; with a hint of 70 it still gets 90.
    int need = chooser ? m_editor->sizeHint().width() : m_editor->minimumSizeHint().width();
    if (QLayout* l = layout()) {
        const QMargins m = l->contentsMargins();
        need += m.left() + m.right();
    }
    return qMax(minimumWidth(), need);
}

bool KvMeasureItem::flag() const
{
    // The cast goes to the base class that the visible and lock buttons share, so one accessor
    // serves both kinds.
    auto* b = qobject_cast<CButtonItem*>(m_editor);
    return b && b->state();
}

void KvMeasureItem::setFlag(bool on)
{
    if (auto* b = qobject_cast<CButtonItem*>(m_editor))
        b->setState(on);
}

int KvMeasureItem::labelItems() const
{
    auto* l = qobject_cast<LabelItem*>(m_editor);
    return l ? l->shownItems() : 0;
}

void KvMeasureItem::setLabelItems(int bits)
{
    if (auto* l = qobject_cast<LabelItem*>(m_editor))
        l->setShownItems(bits);
}

void KvMeasureItem::setSupportedItems(int bits)
{
    if (auto* l = qobject_cast<LabelItem*>(m_editor))
        l->setSupportedItems(bits);
}

int KvMeasureItem::penWidth() const
{
    auto* s = qobject_cast<PenWidthItem*>(m_editor);
    return s ? s->value() : 0;
}

void KvMeasureItem::setPenWidth(int width)
{
    if (auto* s = qobject_cast<PenWidthItem*>(m_editor))
        s->setValue(width);
}

QColor KvMeasureItem::penColor() const
{
    auto* c = qobject_cast<PenColorItem*>(m_editor);
    return c ? c->color() : QColor();
}

void KvMeasureItem::setPenColor(const QColor& color)
{
    if (auto* c = qobject_cast<PenColorItem*>(m_editor))
        c->setColor(color);
}

int KvMeasureItem::penStyle() const
{
    auto* c = qobject_cast<PenStyleItem*>(m_editor);
    return c ? c->currentIndex() : 0;
}

void KvMeasureItem::setPenStyle(int style)
{
    // An index outside the list falls back to the solid style. With count() entries the last valid
    // index is count() - 1, so count() itself is already refused.
    if (auto* c = qobject_cast<PenStyleItem*>(m_editor))
        c->setCurrentIndex(style < ePenSolid || style >= c->count() ? ePenSolid : style);
}

QString KvMeasureItem::text() const
{
    auto* b = qobject_cast<InfoBaseItem*>(m_editor);
    return b && (m_kind == Kind::Text || m_kind == Kind::LongText) ? b->text() : QString();
}

void KvMeasureItem::setText(const QString& text)
{
    auto* b = qobject_cast<InfoBaseItem*>(m_editor);
    if (b && (m_kind == Kind::Text || m_kind == Kind::LongText))
        b->setText(text);
}

double KvMeasureItem::value() const
{
    auto* b = qobject_cast<InfoBaseItem*>(m_editor);
    // Cells of other kinds answer -1, not 0, since 0 can be a measured value.
    return b && m_kind == Kind::Number ? b->value() : -1;
}

void KvMeasureItem::setValue(double value, bool applies)
{
    auto* b = qobject_cast<InfoBaseItem*>(m_editor);
    if (b && m_kind == Kind::Number)
        b->setValue(value, applies);
}

QPointF KvMeasureItem::point() const
{
    auto* p = qobject_cast<InfoPointItem*>(m_editor);
    return p ? p->point() : QPointF();
}

void KvMeasureItem::setPoint(const QPointF& pt)
{
    if (auto* p = qobject_cast<InfoPointItem*>(m_editor))
        p->setPoint(pt);
}

void KvMeasureItem::setEditable(bool on)
{
    // The state is stored for every kind. Text, number and point editors get it directly, a point
    // cell in both its coordinate parts; for the rest applyEnabled puts it into effect.
    m_editable = on;
    if (auto* b = qobject_cast<InfoBaseItem*>(m_editor)) {
        b->setEditable(on);
    } else if (auto* p = qobject_cast<InfoPointItem*>(m_editor)) {
        p->xItem()->setEditable(on);
        p->yItem()->setEditable(on);
    }
    applyEnabled();
}

void KvMeasureItem::setLocked(bool on)
{
    m_locked = on;
    if (auto* b = qobject_cast<InfoBaseItem*>(m_editor)) {
        b->setLocked(on);
    } else if (auto* p = qobject_cast<InfoPointItem*>(m_editor)) {
        p->xItem()->setLocked(on);
        p->yItem()->setLocked(on);
    }
    applyEnabled();
}

void KvMeasureItem::applyEnabled()
{
    // Depends on the order of the enum: the kinds after PenStyle are exactly Text, LongText,
    // Number and Point. A new kind must be placed on the right side of PenStyle.
    if (m_kind > Kind::PenStyle)
        return; // the text, number and point cells enable their own parts
    // The lock toggle stays usable so that a locked row can be unlocked.
    m_editor->setEnabled(m_editable && (m_kind == Kind::Lock || !m_locked));
}

void KvMeasureItem::beginEdit(int x)
{
    if (auto* b = qobject_cast<InfoBaseItem*>(m_editor)) {
        b->setEditing(true);
    } else if (auto* p = qobject_cast<InfoPointItem*>(m_editor)) {
        // The left half of the cell edits x and the right half y: at a width of 140, a click at 69
        // opens x and one at 70 opens y. Cells with other editors ignore the call.
        if (x < width() / 2)
            p->xItem()->setEditing(true);
        else
            p->yItem()->setEditing(true);
    }
}

#include "moc_kvmeasureitem.cpp"
