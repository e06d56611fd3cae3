/*
 * Lets the user choose between colour, grey and, in variant 1 only, negative. The radios belong to
 * one exclusive group whose ids 0, 1 and 2 serve as the mode numbers in the emitted signal.
 * setColorMode selects only colour or grey and, because setChecked does not emit clicked, sends no
 * signal.
 */
#include "panels/kvchromapanel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/texttable.h"

KvChromaPanel::KvChromaPanel(QWidget* owner, int variant)
    : KvPanel(nullptr)
    , m_owner(owner)
    , m_variant(variant)
{
    initPanel();
}

void KvChromaPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/mode.png"), "ids_colorgray", m_owner);
}

void KvChromaPanel::createContent()
{
    m_color = new QRadioButton(textById("IDD_CAMERAMODE.color"));
    m_grey = new QRadioButton(textById("IDD_CAMERAMODE.gray"));
    m_negative = new QRadioButton(textById("IDD_CAMERAMODE.neg"));
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_group->addButton(m_color, 0);
    m_group->addButton(m_grey, 1);
    m_group->addButton(m_negative, 2);
    m_color->setChecked(true);
    auto* box = new QVBoxLayout;
    for (QRadioButton* r : { m_color, m_grey, m_negative }) {
        connect(r, &QRadioButton::clicked, this, &KvChromaPanel::onClickedColorMode);
        // The negative radio exists in every variant, so the group and the slot need no special
        // case; it is laid out only in variant 1.
        if (r != m_negative || m_variant == 1)
            box->addWidget(r);
    }
    m_content = new QGroupBox;
    m_content->setLayout(box);
    if (m_variant != 1) {
        // Outside the layout nothing adopts the radio, so it gets the content box as parent to be
        // deleted with it.
        m_negative->setParent(m_content);
        m_negative->hide();
    }
}

void KvChromaPanel::setColorMode(bool color)
{
    // In the exclusive group only the radio switched on has an effect.
    (color ? m_color : m_grey)->setChecked(true);
}

void KvChromaPanel::onClickedColorMode()
{
    // Grey sends (1, false) and negative (2, false), so only the id tells them apart.
    emit clickedColorMode(m_group->checkedId(), m_color->isChecked());
}
