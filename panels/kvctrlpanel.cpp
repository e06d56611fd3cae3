#include "panels/kvctrlpanel.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

#include "base/appglobals.h"
#include "base/edition.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvpanel.h"
#include "panels/kvpanelhost.h"

KvCtrlPanel::KvCtrlPanel(QWidget* parent, const char* firm)
    : QWidget(parent)
    , m_devices(newDeviceTables())
{
    qRegisterMetaType<KVCamList>("KVCamList");
    qRegisterMetaType<eErrors>("eErrors");
    qRegisterMetaType<eWarnings>("eWarnings");
    qRegisterMetaType<eTriggerType>("eTriggerType");
    qRegisterMetaType<eEvent>("eEvent");

    // The firm constant is compared byte for byte, terminating zero included.
    createPanels(std::strcmp(firm ? firm : oemCompanyName(), "Morwen") == 0);
    buildLayout();
    setPanelsEnabled(false);
    enumerateCameras(true);
    connect(this, &KvCtrlPanel::eventHotPlug, this, &KvCtrlPanel::onEventHotPlug);
}

KvPanelHost* KvCtrlPanel::host() const
{
    return KvPanelHost::instance();
}

void KvCtrlPanel::buildLayout()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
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
    m_holder->installEventFilter(this);
    fitColumn();
}

int KvCtrlPanel::columnMinimumWidth() const
{
    // The column's minimum, the vertical scroll bar (kept in the sum even
    // while it is hidden, so the width does not jump) and the frame.
    const int needed = m_holder->minimumSizeHint().width() + m_scroll->verticalScrollBar()->sizeHint().width() +
                       2 * m_scroll->frameWidth();
    return qMin(qMax(dpiScaled(320), needed), dpiScaled(640));
}

void KvCtrlPanel::fitColumn()
{
    const int width = columnMinimumWidth();
    if (m_scroll->minimumWidth() != width)
        m_scroll->setMinimumWidth(width);
}

bool KvCtrlPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A panel shown, hidden, expanded or made compact asks the column for a
    // new layout; its minimum width may have changed with it.
    if (watched == m_holder && event->type() == QEvent::LayoutRequest)
        fitColumn();
    return QWidget::eventFilter(watched, event);
}

void KvCtrlPanel::showPanels()
{
    for (int i = m_allPanels.size() - 1; i >= 0; --i)
        m_column->insertWidget(0, m_allPanels.at(i));
    for (int i = m_visiblePanels.size() - 1; i >= 0; --i)
        m_visiblePanels.at(i)->show();
}
