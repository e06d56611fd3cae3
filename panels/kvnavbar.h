#pragma once

#include <QIcon>
#include <QToolBar>

class KvToolButton;
class QHBoxLayout;
class QPushButton;

// Header bar of a KvPanel: icon and title on the left, the collapse arrow on
// the right. A mouse-button release anywhere on it asks to toggle the panel.
class KvNavBar : public QToolBar
{
    Q_OBJECT

public:
    KvNavBar(const QIcon& icon, const QString& title, QWidget* parent = nullptr);

    Q_INVOKABLE void initBar(const QIcon& icon, const QString& label);

    void setCompact(bool compact);
    void toggleCompact();
    bool isCompact() const { return m_compact; }
    void setCollapsedIcon(bool collapsed);
    void relayout(bool compact);

    KvToolButton* iconButton() const { return m_iconButton; }
    QPushButton* collapseButton() const { return m_collapseButton; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void switchHideStatus();

private:
    QWidget* m_holder = nullptr;
    QHBoxLayout* m_row = nullptr;
    KvToolButton* m_iconButton = nullptr;
    QPushButton* m_collapseButton = nullptr;
    bool m_compact = false;
    bool m_cursorPushed = false;
    bool m_childReleaseSeen = false;
    ulong m_lastChildRelease = 0;
};
