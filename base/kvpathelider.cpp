#include "base/kvpathelider.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

KvPathElider::KvPathElider(QLabel* label) : QObject(label), m_label(label), m_field(label)
{
    // The label takes the width the layout gives it; a long path never
    // widens it.
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    // A path is no markup, whatever characters it holds.
    label->setTextFormat(Qt::PlainText);
    label->installEventFilter(this);
}

KvPathElider::KvPathElider(QLineEdit* edit) : QObject(edit), m_edit(edit), m_field(edit)
{
    edit->installEventFilter(this);
}

void KvPathElider::setPath(const QString& path)
{
    m_path = path;
    refresh();
}

int KvPathElider::availableWidth() const
{
    if (m_label)
        return m_label->contentsRect().width() - 2 * qMax(0, m_label->indent()) - 2 * m_label->margin();
    // As the line edit lays out its text: the frame's contents, the text
    // margins and the edit's own two pixels on either side; it scrolls a
    // text that leaves no pixel spare.
    QStyleOptionFrame opt;
    opt.initFrom(m_edit);
    opt.rect = m_edit->rect();
    opt.lineWidth = m_edit->hasFrame() ? m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, m_edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = m_edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, m_edit);
    const QMargins margins = m_edit->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2 - 1;
}

void KvPathElider::refresh()
{
    // Until the field has its place on screen its width says nothing: it
    // holds the whole path.
    QString shown = m_path;
    if (m_field->isVisible()) {
        const QFontMetrics metrics(m_field->font());
        shown = metrics.elidedText(m_path, Qt::ElideMiddle, qMax(0, availableWidth()));
    }
    m_field->setToolTip(shown == m_path ? QString() : m_path);
    if (m_label)
        m_label->setText(shown);
    else
        m_edit->setText(shown);
}

bool KvPathElider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            refresh();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
