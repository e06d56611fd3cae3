/*
 * Offers two toggle actions, for stitching and for extended depth of field, and reports each click
 * through process(). The bar keeps its own running flags, and starting one mode by a click
 * disables the other's action. Both actions begin disabled until setActionsEnabled(true) is
 * called.
 */
#include "app/kvadvbar.h"

#include <QAction>
#include <QIcon>

#include "base/appglobals.h"
#include "base/texttable.h"

KvAdvBar::KvAdvBar(QWidget* parent)
    : QToolBar(parent)
{
    // Lets the enum travel through queued signal connections.
    qRegisterMetaType<eAdvMode>("eAdvMode");
    setIconSize(QSize(kv::g_toolIconSize, kv::g_toolIconSize));
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);

    m_stitch = new QAction(QIcon(":/images/evf.svg"), textById("ids_stitch"), this);
    connect(m_stitch, &QAction::triggered, this, &KvAdvBar::onEVFActionClicked);
    m_edf = new QAction(QIcon(":/images/edf.svg"), textById("ids_edf"), this);
    connect(m_edf, &QAction::triggered, this, &KvAdvBar::onEDFActionClicked);
    addAction(m_stitch);
    addAction(m_edf);
    m_stitch->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));
    m_edf->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));

    setActionsEnabled(false);
}

void KvAdvBar::setActionsEnabled(bool enable)
{
    m_stitch->setEnabled(enable);
    m_edf->setEnabled(enable);
}

// The flag is cleared before the signal, so a directly connected slot already sees the mode as
// stopped.
void KvAdvBar::stopRunning()
{
    if (m_stitchRunning) {
        m_stitchRunning = false;
        emit process(kProcessStitch);
    } else if (m_edfRunning) {
        m_edfRunning = false;
        emit process(kProcessEdf);
    }
}

void KvAdvBar::onEDFActionClicked()
{
    const bool old = m_edfRunning;
    m_edfRunning = !old;
    // `old` is false when this click starts the mode, which disables the other action; the click
    // that stops it enables the other again.
    m_stitch->setEnabled(old);
    emit process(kProcessEdf);
}

void KvAdvBar::onEVFActionClicked()
{
    const bool old = m_stitchRunning;
    m_stitchRunning = !old;
    m_edf->setEnabled(old);
    emit process(kProcessStitch);
}
