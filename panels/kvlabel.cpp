/*
 * Styles one camera row from its state and the pointer position, and turns a left press into
 * onCamClicked. State changes and enter or leave events all end in applyLook, which sets style
 * sheet and cursor together.
 */
#include "panels/kvlabel.h"

#include <QMouseEvent>

#include "camera/cameratypes.h"

namespace {
const char kMarkedStyle[] = "QLabel{color:rgb(0, 100, 255); text-decoration: underline}";
const char kPlainStyle[] = "color:rgb(38, 38, 38);";
} // namespace

KvLabel::KvLabel(const QString& text, eCameraKind kind, int row, QWidget* parent)
    : QLabel(text, parent)
    , m_kind(kind)
    , m_row(row)
{
}

void KvLabel::setRowState(RowState state)
{
    if (m_kind == eCameraNone || state == m_state)
        return;
    m_state = state;
    // The pointer may already be over the row, in which case no enter event follows to refresh the
    // look.
    applyLook(underMouse());
}

void KvLabel::applyLook(bool pointerOver)
{
    if (m_kind == eCameraNone)
        return;
    if (m_state == RowState::Open || (m_state == RowState::Offered && pointerOver)) {
        setStyleSheet(kMarkedStyle);
    } else if (!styleSheet().isEmpty()) {
        // A row that was never marked keeps no style sheet at all.
        setStyleSheet(kPlainStyle);
    }
    setCursor(m_state == RowState::Offered && pointerOver ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void KvLabel::mousePressEvent(QMouseEvent* event)
{
    // Emitted in every row state; the receiver decides whether the click counts.
    if (m_kind != eCameraNone && event->button() == Qt::LeftButton)
        emit onCamClicked(m_row);
    event->accept();
}

void KvLabel::enterEvent(QEvent*)
{
    applyLook(true);
}

void KvLabel::leaveEvent(QEvent*)
{
    applyLook(false);
}
