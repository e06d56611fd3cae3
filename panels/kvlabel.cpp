#include "panels/kvlabel.h"

#include <QMouseEvent>

#include "camera/cameratypes.h"

KvLabel::KvLabel(const QString& text, eCameraKind kind, int row, QWidget* parent)
    : QLabel(text, parent)
    , m_kind(kind)
    , m_row(row)
{
}

void KvLabel::mousePressEvent(QMouseEvent* event)
{
    if (m_kind != eCameraNone && event->button() == Qt::LeftButton)
        emit onCamClicked(m_row);
    event->accept();
}

void KvLabel::enterEvent(QEvent*)
{
    if (m_kind == eCameraNone)
        return;
    setStyleSheet("QLabel{color:rgb(0, 100, 255); text-decoration: underline}");
    setCursor(Qt::PointingHandCursor);
}

void KvLabel::leaveEvent(QEvent*)
{
    if (m_kind == eCameraNone)
        return;
    setStyleSheet("color:rgb(38, 38, 38);");
    setCursor(Qt::ArrowCursor);
}
