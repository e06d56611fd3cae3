#pragma once

#include <QIcon>
#include <QToolButton>

class QToolBar;

// The icon-and-title button of a panel header. It only displays: it stays
// disabled and the header's event filter catches clicks on it.
class KvToolButton : public QToolButton
{
    Q_OBJECT

public:
    KvToolButton(const QIcon& icon, const QString& text, QToolBar* parent);

    // No icon in compact mode, the kept icon otherwise.
    void setCheckedIcon(bool compact);

private:
    QIcon m_icon;
};
