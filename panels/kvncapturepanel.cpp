/*
 * Fills the capture panel with the button row and, beneath it, the resolution rows, both built by
 * KvCapturePanel's helpers.
 */
#include "panels/kvncapturepanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

KvNCapturePanel::KvNCapturePanel(QWidget* owner)
    : KvCapturePanel(owner)
{
    initPanel();
}

void KvNCapturePanel::createContent()
{
    m_content = new QGroupBox;
    auto* layout = new QVBoxLayout(m_content);
    buildButtonRow(layout);
    auto* grid = new QGridLayout;
    addResolutionRows(grid, 5);
    layout->addLayout(grid);
}
