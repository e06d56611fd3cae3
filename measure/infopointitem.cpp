/*
 * Puts a point cell together from two number cells and three labels for the punctuation. setPoint
 * passes a point down to them; an edit in either number comes back through onBaseContentChanged,
 * which rebuilds the point and signals it.
 */
#include "measure/infopointitem.h"

#include <QHBoxLayout>
#include <QLabel>

#include "measure/infobaseitem.h"

InfoPointItem::InfoPointItem(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    m_open = new QLabel(QStringLiteral("("), this);
    m_open->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_x = new InfoBaseItem(KvMeasureItem::Kind::Number, this);
    m_comma = new QLabel(QStringLiteral(","), this);
    m_y = new InfoBaseItem(KvMeasureItem::Kind::Number, this);
    m_close = new QLabel(QStringLiteral(")"), this);
    m_close->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_open, 1);
    // Each number takes four parts of the width to each bracket's one; the comma gets no stretch.
    layout->addWidget(m_x, 4);
    layout->addWidget(m_comma, 0);
    layout->addWidget(m_y, 4);
    layout->addWidget(m_close, 1);
    connect(m_x, &InfoBaseItem::contentDidChange, this, &InfoPointItem::onBaseContentChanged);
    connect(m_y, &InfoBaseItem::contentDidChange, this, &InfoPointItem::onBaseContentChanged);
    setPoint(QPointF());
}

void InfoPointItem::setPoint(const QPointF& p)
{
    m_point = p;
    const bool none = p.x() == 0 && p.y() == 0;
    m_open->setVisible(!none);
    m_comma->setVisible(!none);
    m_close->setVisible(!none);
    m_y->setVisible(!none);
    if (none) {
        // Without a point the x cell alone stays visible and carries the "--".
        m_x->setValue(-1, false);
    } else {
        m_x->setValue(p.x());
        m_y->setValue(p.y());
    }
}

void InfoPointItem::onBaseContentChanged()
{
    // The number that was not edited supplies its stored value: changing x to 15 in (10, 20) gives
    // (15, 20).
    const QPointF p(m_x->value(), m_y->value());
    // (0, 0) would mean "no point", so m_point stays as it was and nothing is emitted.
    if (p.x() == 0 && p.y() == 0)
        return;
    // setPoint fills the cells by setValue, which emits no contentDidChange, so this does not call
    // itself again.
    setPoint(p);
    emit pointChannged();
}

#include "moc_infopointitem.cpp"
