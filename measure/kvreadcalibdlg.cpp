/*
 * Lets the user take a resolution from a list of calibrations or type one. The list m_resolutions
 * runs parallel to the combo box: slot 0 holds the typed value and the calibrations follow in
 * combo order. Choosing an entry shows its value and opens the edit for slot 0 only; OK parses the
 * edit back into that slot, and resolution() then reads the slot of the current entry.
 */
#include "measure/kvreadcalibdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/dialogflags.h"
#include "base/kvmessagebox.h"
#include "base/texthelpers.h"
#include "base/texttable.h"

KvReadCalibDlg::KvReadCalibDlg(const QList<Calibration>& list, double resolution, QWidget* parent)
    : QDialog(parent)
{
    // Must be added before the calibrations to keep the indexes aligned: with two calibrations,
    // combo index 2 is list[1].
    m_resolutions << resolution;
    for (const Calibration& c : list)
        m_resolutions << c.resolution;
    setWindowTitle(textById("ids_res"));
    setDialogWindowFlags(this);

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    m_combo = new QComboBox(group);
    m_combo->addItem(textById("ids_customize"));
    for (const Calibration& c : list)
        m_combo->addItem(c.magnification);
    m_edit = new QLineEdit(QString::number(resolution, 'f', 2), group);
    grid->addWidget(new QLabel(textById("ids_beilv"), group), 0, 0);
    grid->addWidget(m_combo, 0, 1);
    grid->addWidget(new QLabel(textById("ids_res"), group), 1, 0);
    grid->addWidget(m_edit, 1, 1);
    grid->addWidget(new QLabel(textById("IDD_CALIBRATE.pm"), group), 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(textById("ids_cancel"), this);
    // Keeps Enter in the edit from triggering Cancel, which was created before OK.
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(textById("ids_ok"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::released, this, &KvReadCalibDlg::onAccept);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvReadCalibDlg::onMagnificationIndexChanged);
    m_combo->setCurrentIndex(kCustomEntry);
    setFixedSize(sizeHint());
}

double KvReadCalibDlg::resolution() const
{
    // An index of -1 (no current entry) is read as the custom slot.
    return m_resolutions.value(qMax(0, m_combo->currentIndex()), 0.0);
}

void KvReadCalibDlg::onMagnificationIndexChanged(int index)
{
    if (index < 0 || index >= m_resolutions.size())
        return;
    m_edit->setText(QString::number(m_resolutions.at(index), 'f', 2));
    m_edit->setEnabled(index == kCustomEntry);
    // Carries the picked value into the custom slot, so going back to that entry starts from it.
    if (index > kCustomEntry)
        m_resolutions[kCustomEntry] = m_resolutions.at(index);
}

void KvReadCalibDlg::onAccept()
{
    // A disabled edit means a calibration is chosen; its stored value is used as it is, not the
    // two-decimal text.
    if (m_edit->isEnabled()) {
        bool ok = false;
        const double v = toHalfWidth(m_edit->text()).trimmed().toDouble(&ok);
        // Unreadable text becomes -1, so the test below refuses it together with typed negative
        // numbers; 0 is accepted.
        m_resolutions[kCustomEntry] = ok ? v : -1;
    }
    if (resolution() >= 0) {
        accept();
        return;
    }
    KvMessageBox box(this, textById("ids_inputv"), MSG_OK, MSG_OK);
    box.showModal();
}

#include "moc_kvreadcalibdlg.cpp"
