#pragma once

#include "panels/kvpanel.h"

class QRadioButton;

// Output bit depth: mode 0 eight bits, mode 1 the camera's high depth.
class KvBitdepthPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvBitdepthPanel(QWidget* owner);

    // maxBits 8 offers only eight bits; 10 to 16 (even) both. Other modes
    // disable the content.
    void setBitdepth(int maxBits, int mode, bool checked);

    // The radio text for a depth: the translated "ids_bits" with its number
    // placeholder filled in (a stray % in the translation stays as it is).
    static QString bitsText(int bits);

    QRadioButton* eightBitRadio() const { return m_eight; }
    QRadioButton* highDepthRadio() const { return m_high; }

signals:
    void clickedBitdepth(int mode, bool checked);

public slots:
    void onClickedBitdepth(bool checked = false);

protected:
    void createNavBar() override;
    void createContent() override;

private:
    QRadioButton* m_eight = nullptr;
    QRadioButton* m_high = nullptr;
    QWidget* m_owner = nullptr;
};
