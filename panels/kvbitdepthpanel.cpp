/*
 * Offers the output bit depth as two radio buttons, eight bits or one higher depth. setBitdepth
 * adapts the labels and the enabled state to the camera's maximum and selects the mode; a click is
 * reported as a mode number read back from the pair.
 */
#include "panels/kvbitdepthpanel.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "panels/kvradiopair.h"

KvBitdepthPanel::KvBitdepthPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    initPanel();
}

void KvBitdepthPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/bitdepth.png"), "ids_bitdepth", m_owner);
}

QString KvBitdepthPanel::bitsText(int bits)
{
    // The translation marks the number's place with "%d"; it is replaced as
    // plain text, so any other % in it stays as it is.
    QString text = textById("ids_bits");
    // For 12, "%d bit" gives "12 bit", a text without the placeholder such as "bit" also gives "12
    // bit", and an empty text gives "12".
    const QString number = QString::number(bits);
    const int at = text.indexOf(QLatin1String("%d"));
    if (at < 0)
        return text.isEmpty() ? number : number + QLatin1Char(' ') + text;
    return text.replace(at, 2, number);
}

void KvBitdepthPanel::createContent()
{
    m_eight = new QRadioButton(bitsText(8));
    m_high = new QRadioButton(bitsText(16));
    auto* box = new QVBoxLayout;
    for (QRadioButton* r : { m_eight, m_high }) {
        // Uses clicked, which setChecked does not emit, so selecting a mode from code is not
        // reported as a user's choice.
        connect(r, &QRadioButton::clicked, this, &KvBitdepthPanel::onClickedBitdepth);
        box->addWidget(r);
    }
    m_content = new QGroupBox;
    // Gives both radios the same parent, which makes them exclude each other.
    m_content->setLayout(box);
}

void KvBitdepthPanel::setBitdepth(int maxBits, int mode, bool checked)
{
    switch (maxBits) {
    case 8:
        m_eight->setEnabled(true);
        m_high->setEnabled(false);
        // Resets the label, which an earlier call may have set to another depth such as 12.
        m_high->setText(bitsText(16));
        break;
    case 10:
    case 12:
    case 14:
    case 16:
        m_eight->setEnabled(true);
        m_high->setEnabled(true);
        m_high->setText(bitsText(maxBits));
        break;
    // Any other maximum leaves labels and enabled states as they were; the mode is still applied
    // below.
    default:
        break;
    }
    if (!KvRadioPair::setMode(m_eight, m_high, mode, checked))
        setContentEnabled(false);
}

void KvBitdepthPanel::onClickedBitdepth(bool checked)
{
    emit clickedBitdepth(KvRadioPair::checkedMode(m_eight, m_high), checked);
}
