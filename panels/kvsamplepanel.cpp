/*
 * Lets the user pick one of two sub-sampling modes and leaves the mapping between radios and mode
 * numbers to KvRadioPair.
 */
#include "panels/kvsamplepanel.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "panels/kvradiopair.h"

KvSamplePanel::KvSamplePanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    // m_owner must be set by now, because createNavBar() hands it on.
    initPanel();
}

void KvSamplePanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/sample.png"), "ids_sampling", m_owner);
}

void KvSamplePanel::createContent()
{
    m_bin = new QRadioButton(textById("ids_bin"));
    m_skip = new QRadioButton(textById("ids_skip"));
    auto* box = new QVBoxLayout;
    for (QRadioButton* r : { m_bin, m_skip }) {
        connect(r, &QRadioButton::clicked, this, &KvSamplePanel::onClickedSubsample);
        box->addWidget(r);
    }
    m_content = new QGroupBox;
    m_content->setLayout(box);
}

void KvSamplePanel::setSubsample(int mode, bool checked)
{
    // A false result means that the pair has no radio for this mode, so the content is disabled.
    if (!KvRadioPair::setMode(m_bin, m_skip, mode, checked))
        setContentEnabled(false);
}

void KvSamplePanel::onClickedSubsample(bool checked)
{
    emit clickedSubSample(KvRadioPair::checkedMode(m_bin, m_skip), checked);
}
