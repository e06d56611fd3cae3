/*
 * Offers the conversion gain as three radio buttons, enables those the highest mode allows and
 * reports the user's choice. Modes set by code and modes clicked take separate ways:
 * setConversionGain only checks a button, while a click ends in clickedGain.
 */
#include "panels/kvgainpanel.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

KvGainPanel::KvGainPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    initPanel();
}

void KvGainPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/cg.png"), "ids_cvtgain", m_owner);
}

void KvGainPanel::createContent()
{
    m_hcg = new QRadioButton(QStringLiteral("HCG"));
    m_lcg = new QRadioButton(QStringLiteral("LCG"));
    m_hdr = new QRadioButton(QStringLiteral("HDR"));
    auto* box = new QVBoxLayout;
    for (QRadioButton* r : { m_hcg, m_lcg, m_hdr }) {
        connect(r, &QRadioButton::clicked, this, &KvGainPanel::onClickedGain);
        box->addWidget(r);
    }
    m_content = new QGroupBox;
    // Setting the layout gives all three radios the group box as parent, and radios exclude each
    // other only among children of one parent.
    m_content->setLayout(box);
}

void KvGainPanel::setConversionGain(eConversionGain maxMode, eConversionGain mode, bool /*on*/)
{
    if (maxMode == eGainHcg) {
        m_lcg->setEnabled(true);
        m_hcg->setEnabled(true);
        m_hdr->setEnabled(false);
    } else if (maxMode == eGainHdr) {
        // HDR has to be enabled again here, as an earlier call with HCG as the highest mode
        // disabled it.
        for (QRadioButton* r : { m_hcg, m_lcg, m_hdr })
            r->setEnabled(true);
    } else {
        setContentEnabled(false);
    }
    // The radios exclude each other, so checking one turns the others off.
    switch (mode) {
    case eGainLcg: m_lcg->setChecked(true); break;
    case eGainHcg: m_hcg->setChecked(true); break;
    case eGainHdr: m_hdr->setChecked(true); break;
    default: setContentEnabled(false); break;
    }
}

void KvGainPanel::onClickedGain(bool checked)
{
    // The clicked radio is already checked when this runs, so the state read here is the new
    // choice; -1 remains if none is checked.
    int mode = -1;
    if (m_lcg->isChecked())
        mode = eGainLcg;
    else if (m_hcg->isChecked())
        mode = eGainHcg;
    else if (m_hdr->isChecked())
        mode = eGainHdr;
    emit clickedGain(mode, checked);
}
