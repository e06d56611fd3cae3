/*
 * Lays out an icon button and a collapse arrow as a header bar and turns mouse releases on them
 * into switchHideStatus. The bar filters its own events and those of both buttons, so one
 * eventFilter handles clicks and the hand cursor. Compact mode centres the icon, hides the arrow
 * and makes the filter ignore events.
 */
#include "panels/kvnavbar.h"

#include <QApplication>
#include <QEvent>
#include <QInputEvent>
#include <QHBoxLayout>
#include <QPushButton>

#include "base/appglobals.h"
#include "panels/kvtoolbutton.h"

KvNavBar::KvNavBar(const QIcon& icon, const QString& title, QWidget* parent)
    : QToolBar(parent)
{
    initBar(icon, title);
    setMouseTracking(true);
    installEventFilter(this);
}

void KvNavBar::initBar(const QIcon& icon, const QString& label)
{
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);

    m_iconButton = new KvToolButton(icon, label, this);
    m_iconButton->installEventFilter(this);

    m_collapseButton = new QPushButton(this);
    m_collapseButton->setIcon(QIcon(":/images/collapse.png"));
    m_collapseButton->setFlat(true);
    m_collapseButton->setStyleSheet(
        "QPushButton{border:0px;background-color: qlineargradient(spread:reflect, x1:0, y1:0, x2:0, "
        "y2:1, stop:0 rgba(90, 90, 90, 0), stop:1 rgba(50, 50, 50, 0));}");
    m_collapseButton->installEventFilter(this);

    m_holder = new QWidget(this);
    relayout(false);
    // Installing the layout moves both buttons from the bar into m_holder.
    m_holder->setLayout(m_row);
    addWidget(m_holder);

    setFixedHeight(dpiScaled(28));
    setAutoFillBackground(true);
}

// Empties the row first, so repeated calls never list a button twice. In compact mode the arrow is
// left out of the layout but still exists; setCompact hides it.
void KvNavBar::relayout(bool compact)
{
    while (QLayoutItem* item = m_row->takeAt(0))
        delete item; // the widgets stay; only the layout items go
    if (compact) {
        m_row->addStretch();
        m_row->addWidget(m_iconButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_row->addStretch();
    } else {
        m_row->addWidget(m_iconButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_row->addStretch();
        m_row->addWidget(m_collapseButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void KvNavBar::setCompact(bool compact)
{
    m_compact = compact;
    m_iconButton->setCheckedIcon(compact);
    m_collapseButton->setVisible(!compact);
    relayout(compact);
    // The filter ignores Leave from now on, so a pushed cursor has to be taken back here or it
    // would stay for the whole application.
    if (compact && m_cursorPushed) {
        QApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
}

void KvNavBar::toggleCompact()
{
    setCompact(!m_compact);
}

void KvNavBar::setCollapsedIcon(bool collapsed)
{
    m_collapseButton->setIcon(QIcon(collapsed ? ":/images/expansion.png" : ":/images/collapse.png"));
}

// Returns false in every case, so the watched widgets still get their events.
bool KvNavBar::eventFilter(QObject* watched, QEvent* event)
{
    if (m_compact)
        return false;
    const QEvent::Type type = event->type();
    if (watched == m_iconButton || watched == m_collapseButton) {
        if (type == QEvent::MouseButtonRelease) {
            // A release the (disabled) icon button ignores travels on to the
            // bar; remember it so that one click toggles once.
            m_lastChildRelease = static_cast<QInputEvent*>(event)->timestamp();
            m_childReleaseSeen = true;
            emit switchHideStatus();
        }
    } else if (watched == this) {
        if (type == QEvent::MouseButtonRelease) {
            const ulong stamp = static_cast<QInputEvent*>(event)->timestamp();
            // A release at time 5000 on the icon emits once and is stored; when the same event
            // reaches the bar, its stamp is 5000 too and it is skipped. If the button kept the
            // event, a later release at 7000 differs from the stored stamp and still toggles.
            const bool sameClick = m_childReleaseSeen && stamp == m_lastChildRelease;
            m_childReleaseSeen = false;
            if (!sameClick)
                emit switchHideStatus();
        } else if (type == QEvent::Enter) {
            // Override cursors form a stack; the flag pairs each push with one restore.
            if (!m_cursorPushed) {
                QApplication::setOverrideCursor(Qt::PointingHandCursor);
                m_cursorPushed = true;
            }
        } else if (type == QEvent::Leave) {
            if (m_cursorPushed) {
                QApplication::restoreOverrideCursor();
                m_cursorPushed = false;
            }
        }
    }
    return false;
}
