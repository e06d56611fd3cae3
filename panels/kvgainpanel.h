#pragma once

#include "camera/cameratypes.h"
#include "panels/kvpanel.h"

class QRadioButton;

// The sensor's conversion gain: an eConversionGain mode (-1 none checked),
// shown top to bottom as HCG, LCG, HDR.
class KvGainPanel : public KvPanel
{
    Q_OBJECT

public:
    explicit KvGainPanel(QWidget* owner);

    // maxMode HCG offers LCG and HCG, HDR all three; other values disable
    // the content. Checks the radio of mode without sending a click.
    void setConversionGain(eConversionGain maxMode, eConversionGain mode, bool on);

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
