#include "panels/kvctrlpanel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/appglobals.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvpanel.h"

KvCtrlPanel::KvCtrlPanel(QWidget* parent)
    : QWidget(parent)
    , m_devices(newDeviceTables())
{
    qRegisterMetaType<KVCamList>("KVCamList");
    qRegisterMetaType<eErrors>("eErrors");
    qRegisterMetaType<eWarnings>("eWarnings");

    createPanels();
    buildLayout();
    setPanelsEnabled(false);
    enumerateCameras(true);
    connect(this, &KvCtrlPanel::eventHotPlug, this, &KvCtrlPanel::onEventHotPlug);
}

void KvCtrlPanel::createPanels()
{
    m_camList = new KvCamListPanel(this);
    connect(m_camList, &KvCamListPanel::camClicked, this, &KvCtrlPanel::onCamClicked);
    // The capture, exposure, white-balance, colour and other camera panels
    // follow here in column order once they exist; all but the camera list
    // and the current capture panel are then collapsed once.
    m_allPanels = { m_camList };
    m_visiblePanels = { m_camList };
}

void KvCtrlPanel::buildLayout()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setMinimumWidth(dpiScaled(320));
    m_scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    m_holder = new QWidget;
    m_holder->setContentsMargins(0, 0, 0, 0);
    m_column = new QVBoxLayout(m_holder);
    for (KvPanel* panel : qAsConst(m_allPanels))
        m_column->addWidget(panel);
    m_column->addStretch(1);
    m_column->setSizeConstraint(QLayout::SetMinimumSize);
    m_column->setContentsMargins(1, 1, 1, 1);
    m_column->setSpacing(1);
    m_scroll->setWidget(m_holder);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_holder,
            QOverload<>::of(&QWidget::repaint));

    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(1, 1, 1, 1);
    own->addWidget(m_scroll);
    setMaximumWidth(dpiScaled(640));
}

void KvCtrlPanel::showPanels()
{
    for (int i = m_allPanels.size() - 1; i >= 0; --i)
        m_column->insertWidget(0, m_allPanels.at(i));
    for (int i = m_visiblePanels.size() - 1; i >= 0; --i)
        m_visiblePanels.at(i)->show();
}

void KvCtrlPanel::setPanelsEnabled(bool enable)
{
    // The camera list stays usable; every camera panel follows the flag.
    for (KvPanel* panel : qAsConst(m_allPanels)) {
        if (panel != m_camList)
            panel->setContentEnabled(enable);
    }
}
