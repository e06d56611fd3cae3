/*
 * Shows the camera's histogram with a channel list and two buttons, and passes level, channel and
 * button events on as signals. Histogram data may arrive on another thread; it is copied,
 * reordered and handed to the panel's own thread, and the widget is touched only there. Channel
 * list and widget channel are set together when the camera switches between grey and colour.
 */
#include "panels/kvhistpanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <memory>

#include "base/appglobals.h"
#include "base/texttable.h"
#include "camera/cameratypes.h"
#include "panels/kvhistwidget.h"

KvHistPanel::KvHistPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    initPanel();
}

void KvHistPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/histogram.png"), "ids_histogram", m_owner);
}

void KvHistPanel::createContent()
{
    m_widget = new KvHistWidget;
    m_widget->setFixedHeight(dpiScaled(120));
    connect(m_widget, &KvHistWidget::levelChanged, this, &KvHistPanel::levelChanged);
    m_combo = new QComboBox;
    // Filled before the connection below, so the first selection is not reported.
    fillColourChannels();
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KvHistPanel::currentIndexChanged);
    m_defaults = new QPushButton(textById("ids_defaults"));
    m_auto = new QPushButton(textById("ids_auto"));
    connect(m_defaults, &QPushButton::clicked, this, &KvHistPanel::clickedHisDft);
    connect(m_auto, &QPushButton::clicked, this, &KvHistPanel::clickedHisAuto);

    auto* grid = new QGridLayout;
    grid->addWidget(m_widget, 0, 0, 7, 8);
    grid->addWidget(m_combo, 7, 0, 1, 2);
    grid->addWidget(m_defaults, 7, 2, 1, 3);
    grid->addWidget(m_auto, 7, 5, 1, 3);
    m_content = new QGroupBox;
    m_content->setLayout(grid);
}

void KvHistPanel::fillColourChannels()
{
    // The widget shows RGB before the selection is reported, so that the
    // camera's answer to the new index (grey for a camera in grey mode) is
    // what the widget keeps.
    m_widget->setChannel(KvHistWidget::Rgb);
    for (const char* id : { "ids_red", "ids_green", "ids_blue", "ids_rgb" })
        m_combo->addItem(textById(id));
    // Index 3 is the RGB entry, the last of the four added above.
    m_combo->setCurrentIndex(3);
}

void KvHistPanel::onCollapseChanged()
{
    emit histPanelHideStatusChanged(eHideHistogram);
}

void KvHistPanel::setMonochrome(int mono)
{
    // The list is connected by now, so rebuilding it reports indexes too: clearing a filled list
    // sends -1, the first new entry 0, and the colour case then 3.
    m_combo->clear();
    if (mono == 1) {
        m_combo->addItem(textById("ids_gray"));
        m_widget->setChannel(KvHistWidget::Grey);
    } else if (mono == 0) {
        fillColourChannels();
    }
}

void KvHistPanel::setHistogram(const float* data)
{
    m_widget->setHistogram(data);
}

void KvHistPanel::setChannel(int channel)
{
    // Only the low byte is passed on, so -1 arrives as 255.
    m_widget->setChannel(uint8_t(channel & 0xff));
}

void KvHistPanel::setLevels(const ushort* low, const ushort* high)
{
    m_widget->setLevels(low, high);
}

void KvHistPanel::postCameraHistogram(const float* grey, const float* blue, const float* green, const float* red)
{
    constexpr int n = KvHistWidget::kBins;
    // The copy lets the caller reuse its buffers as soon as this returns. The shared pointer keeps
    // it alive until the last copy of the call below is gone.
    auto data = std::make_shared<std::array<float, 4 * n>>();
    // The widget keeps red, green, blue, grey.
    const float* const inWidgetOrder[4] = { red, green, blue, grey };
    // Each channel fills one block of n values; with 256 bins green starts at 256, blue at 512 and
    // grey at 768.
    for (int c = 0; c < 4; ++c)
        std::copy(inWidgetOrder[c], inWidgetOrder[c] + n, data->begin() + c * n);
    // Runs at once on the panel's own thread and is queued from any other. With the panel as
    // context, a call still waiting is dropped when the panel is destroyed.
    QMetaObject::invokeMethod(this, [this, data] { setHistogram(data->data()); }, Qt::AutoConnection);
}
