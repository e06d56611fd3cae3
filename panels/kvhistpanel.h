#pragma once

#include "panels/kvpanel.h"

class KvHistWidget;
class QComboBox;
class QPushButton;

// The live histogram of a USB camera with the output level handles, the
// channel choice and the defaults and auto buttons.
class KvHistPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvHistPanel(QWidget* owner);

    // 1 grey only, 0 red, green, blue and RGB; other values leave the list empty.
    void setMonochrome(int mono);
    // 4 x 256 values in the order red, green, blue, grey. GUI thread.
    void setHistogram(const float* data);
    void setChannel(int channel);
    void setLevels(const ushort* low, const ushort* high);

    // A delivery in the camera library's order (grey, blue, green, red),
    // from any thread: copied and shown on the panel's thread.
    void postCameraHistogram(const float* grey, const float* blue, const float* green,
                             const float* red);

    KvHistWidget* histWidget() const { return m_widget; }
    QComboBox* channelCombo() const { return m_combo; }
    QPushButton* defaultsButton() const { return m_defaults; }
    QPushButton* autoButton() const { return m_auto; }

signals:
    void levelChanged(ushort* low, ushort* high);
    void currentIndexChanged(int index);
    void clickedHisDft(bool checked);
    void clickedHisAuto(bool checked);
    void histPanelHideStatusChanged(int type);

protected:
    void createNavBar() override;
    void createContent() override;
    void onCollapseChanged() override;

private:
    void fillColourChannels();

    KvHistWidget* m_widget = nullptr;
    QComboBox* m_combo = nullptr;
    QPushButton* m_defaults = nullptr;
    QPushButton* m_auto = nullptr;
    QWidget* m_owner = nullptr;
};
