#pragma once

#include "panels/kvpanel.h"

class QRadioButton;

// The sensor's conversion gain: modes 0 LCG, 1 HCG, 2 HDR (-1 none checked),
// shown top to bottom as HCG, LCG, HDR.
class KvGainPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvGainPanel(QWidget* owner);

    // maxMode 1 offers LCG and HCG, 2 all three; other values disable the
    // content. Checks the radio of mode without sending a click.
    void setConversionGain(int maxMode, int mode, bool on);

    QRadioButton* hcgRadio() const { return m_hcg; }
    QRadioButton* lcgRadio() const { return m_lcg; }
    QRadioButton* hdrRadio() const { return m_hdr; }

signals:
    void clickedGain(int mode, bool checked);

public slots:
    void onClickedGain(bool checked = false);

protected:
    void createNavBar() override;
    void createContent() override;

private:
    QRadioButton* m_hcg = nullptr;
    QRadioButton* m_lcg = nullptr;
    QRadioButton* m_hdr = nullptr;
    QWidget* m_owner = nullptr;
};
