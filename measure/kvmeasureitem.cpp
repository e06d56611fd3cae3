#include "measure/kvmeasureitem.h"

#include <QHBoxLayout>
#include <QLayout>

#include "measure/infobaseitem.h"
#include "measure/infopointitem.h"
#include "measure/labelitem.h"
#include "measure/lockitem.h"
#include "measure/pencoloritem.h"
#include "measure/penstyleitem.h"
#include "measure/penwidthitem.h"
#include "measure/visibleitem.h"

KvMeasureItem::KvMeasureItem(int kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind < 0 || kind > 9 ? 8 : kind)
{
    switch (m_kind) {
    case 0: {
        auto* e = new VisibleItem(this);
        e->setState(true);
        connect(e, &CButtonItem::buttonStateDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case 1: {
        auto* e = new LockItem(this);
        e->setState(false);
        connect(e, &CButtonItem::buttonStateDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case 2: {
        auto* e = new LabelItem(this);
        connect(e, &LabelItem::labelStatesDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case 3: {
        auto* e = new PenWidthItem(this);
        connect(e, &PenWidthItem::penWidthDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case 4: {
        auto* e = new PenColorItem(this);
        connect(e, &PenColorItem::penColorDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case 5: {
        auto* e = new PenStyleItem(this);
        connect(e, &PenStyleItem::penStyleDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    case 9: {
        auto* e = new InfoPointItem(this);
        connect(e, &InfoPointItem::pointChannged, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    default: {
        auto* e = new InfoBaseItem(m_kind, this);
        connect(e, &InfoBaseItem::contentDidChange, this, &KvMeasureItem::contentChanged);
        m_editor = e;
        break;
    }
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    setMinimumWidth(minimumWidthOf(m_kind));
    applyEnabled();
}

int KvMeasureItem::minimumWidthOf(int kind)
{
    if (kind == 0 || kind == 1)
        return 60;
    if (kind >= 2 && kind <= 5)
        return 90;
    if (kind == 9)
        return 140;
    return 100;
}

int KvMeasureItem::contentWidth() const
{
    // A chooser shows its entries whole only at its size hint.
    const bool chooser = m_kind == 2 || m_kind == 4 || m_kind == 5;
    int need = chooser ? m_editor->sizeHint().width() : m_editor->minimumSizeHint().width();
    if (QLayout* l = layout()) {
        const QMargins m = l->contentsMargins();
        need += m.left() + m.right();
    }
    return qMax(minimumWidth(), need);
}

bool KvMeasureItem::flag() const
{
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
    if (auto* c = qobject_cast<PenStyleItem*>(m_editor))
        c->setCurrentIndex(style < 0 || style >= c->count() ? 0 : style);
}

QString KvMeasureItem::text() const
{
    auto* b = qobject_cast<InfoBaseItem*>(m_editor);
    return b && (m_kind == 6 || m_kind == 7) ? b->text() : QString();
}

void KvMeasureItem::setText(const QString& text)
{
    auto* b = qobject_cast<InfoBaseItem*>(m_editor);
    if (b && (m_kind == 6 || m_kind == 7))
        b->setText(text);
}

double KvMeasureItem::value() const
{
    auto* b = qobject_cast<InfoBaseItem*>(m_editor);
    return b && m_kind == 8 ? b->value() : -1;
}

void KvMeasureItem::setValue(double value, bool applies)
{
    auto* b = qobject_cast<InfoBaseItem*>(m_editor);
    if (b && m_kind == 8)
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
    if (m_kind > 5)
        return;
    // The lock toggle stays usable so that a locked row can be unlocked.
    m_editor->setEnabled(m_editable && (m_kind == 1 || !m_locked));
}

void KvMeasureItem::beginEdit(int x)
{
    if (auto* b = qobject_cast<InfoBaseItem*>(m_editor)) {
        b->setEditing(true);
    } else if (auto* p = qobject_cast<InfoPointItem*>(m_editor)) {
        if (x < width() / 2)
            p->xItem()->setEditing(true);
        else
            p->yItem()->setEditing(true);
    }
}

#include "moc_kvmeasureitem.cpp"
