/*
 * Builds and folds the common frame of the camera panels. initPanel calls the virtual creators of
 * the concrete class, so it cannot run from this class's own constructor, where those overrides
 * are not yet reachable. Two flags decide whether the content shows: compact mode always shows it,
 * otherwise the collapsed flag decides.
 */
#include "panels/kvpanel.h"

#include <QGroupBox>
#include <QPixmap>
#include <QVBoxLayout>

#include "base/appglobals.h"
#include "base/texttable.h"
#include "panels/kvnavbar.h"

KvPanel::KvPanel(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
}

QIcon KvPanel::makeHeaderIcon(const QString& path)
{
    QIcon icon;
    icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
    // Without its own disabled image Qt would derive a greyed one from the normal image.
    icon.addFile(path, QSize(), QIcon::Disabled, QIcon::Off);
    return icon;
}

void KvPanel::initPanel()
{
    createNavBar();
    if (m_navBar)
        connect(m_navBar, &KvNavBar::switchHideStatus, this, &KvPanel::hideGroupBox);
    createContent();

    m_layout = new QVBoxLayout;
    if (m_navBar) {
        m_navBar->setStyleSheet("background-color: rgb(190, 190, 190);");
        m_layout->addWidget(m_navBar);
    }
    if (m_content) {
        m_content->setAlignment(Qt::AlignTop);
        m_content->setStyleSheet(";");
        m_layout->addWidget(m_content);
    }
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setLayout(m_layout);
    setStyleSheet("color:rgb(38, 38, 38);");
}

void KvPanel::buildNavBar(const QString& iconPath, const char* titleId, QWidget* owner)
{
    m_iconPath = iconPath;
    m_title = textById(titleId);
    m_navBar = new KvNavBar(makeHeaderIcon(m_iconPath), m_title, owner);
}

void KvPanel::hideGroupBox()
{
    // The content stays open in compact mode, so a click on the header is ignored.
    if (m_compact)
        return;
    const bool wasCollapsed = m_collapsed;
    m_collapsed = !m_collapsed;
    if (m_content)
        m_content->setVisible(wasCollapsed);
    if (m_navBar)
        m_navBar->setCollapsedIcon(m_collapsed);
    onCollapseChanged();
}

void KvPanel::setContentEnabled(bool enable)
{
    if (m_content)
        m_content->setEnabled(enable);
}

void KvPanel::applyCompact(bool on)
{
    m_compact = on;
    // Leaving compact mode brings back the earlier fold: a panel collapsed before is hidden again.
    if (m_content)
        m_content->setVisible(on || !m_collapsed);
    setMaximumWidth(dpiScaled(on ? 320 : 640));
}

void KvPanel::setCompactMode(bool on)
{
    if (m_navBar)
        m_navBar->setCompact(on);
    applyCompact(on);
}

void KvPanel::toggleCompactMode()
{
    // The bar flips its own state, so both must start out equal to stay in step.
    if (m_navBar)
        m_navBar->toggleCompact();
    applyCompact(!m_compact);
}
