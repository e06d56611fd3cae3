/*
 * Lets the user change one calibration and hands back the result through calibration(). The
 * constructor fills the fields and collects the names in the list; onAccept() closes the dialog
 * only when the name and the resolution pass its checks. Both onAccept() and calibration() read
 * the resolution through parseResolution(), so the value checked is the value returned.
 */
#include "measure/kvcalibeditdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "base/dialogflags.h"
#include "base/kvmessagebox.h"
#include "base/texthelpers.h"
#include "base/texttable.h"
#include "base/unithelpers.h"

namespace {
// A calibration holds a whole-pixel image of at least a nanometre and at
// most a metre per pixel.
constexpr double kMaxResolution = 1e12;
constexpr double kMinResolution = 1.0;
} // namespace

KvCalibEditDlg::KvCalibEditDlg(const Calibration& calibration, const QList<Calibration>& list, QWidget* parent)
    : QDialog(parent)
    , m_oldName(calibration.magnification)
{
    // The list includes the edited entry's own name, which is why onAccept() also compares with
    // m_oldName.
    for (const Calibration& c : list)
        m_names << c.magnification;
    setWindowTitle(textById("ids_edit"));
    setDialogWindowFlags(this);

    auto* box = new QGroupBox(this);
    m_magnifyCombo = new QComboBox(box);
    m_magnifyCombo->setEditable(true);
    m_magnifyCombo->addItems({ "4X", "10X", "20X", "40X", "100X" });
    m_magnifyCombo->setCurrentIndex(-1);
    m_magnifyCombo->setEditText(calibration.magnification);
    // calibration() reads this text back, so the result carries two decimals: 1234.567 comes back
    // as 1234.57.
    m_resolutionEdit = new QLineEdit(QString::number(calibration.resolution, 'f', 2), box);
    m_unitCombo = new QComboBox(box);
    m_unitCombo->addItems(physicalUnitEntries());
    // Units count from 1 and combo entries from 0, so unit 3 selects entry 2 and calibration()
    // adds the 1 back. A unit outside the list is clamped to the nearest entry.
    m_unitCombo->setCurrentIndex(qBound(0, calibration.unit - 1, m_unitCombo->count() - 1));

    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(textById("ids_beilv"), box), 0, 0);
    grid->addWidget(m_magnifyCombo, 0, 1);
    grid->addWidget(new QLabel(textById("ids_res"), box), 1, 0);
    grid->addWidget(m_resolutionEdit, 1, 1);
    grid->addWidget(new QLabel(textById("IDD_CALIBRATE.pm"), box), 1, 2);
    grid->addWidget(new QLabel(textById("ids_unit"), box), 2, 0);
    grid->addWidget(m_unitCombo, 2, 1);

    auto* cancel = new QPushButton(textById("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Buttons in a dialog are auto-default unless told otherwise; this keeps Enter from choosing
    // Cancel.
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(textById("ids_ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    connect(ok, &QPushButton::released, this, &KvCalibEditDlg::onAccept);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* top = new QVBoxLayout(this);
    top->addWidget(box);
    top->addLayout(buttons);
    setFixedSize(sizeHint());
}

double KvCalibEditDlg::parseResolution(const QString& text)
{
    bool ok = false;
    const double v = toHalfWidth(text).trimmed().toDouble(&ok);
    return (ok && std::isfinite(v)) ? v : -1;
}

Calibration KvCalibEditDlg::calibration() const
{
    return Calibration{ m_magnifyCombo->currentText(), parseResolution(m_resolutionEdit->text()),
                        m_unitCombo->currentIndex() + 1 };
}

void KvCalibEditDlg::onAccept()
{
    const QString name = m_magnifyCombo->currentText();
    const double resolution = parseResolution(m_resolutionEdit->text());
    if (name.isEmpty() || m_resolutionEdit->text().isEmpty() || resolution < kMinResolution
        || resolution > kMaxResolution) {
        KvMessageBox box(this, textById("ids_inputv"), MSG_OK, MSG_OK);
        box.showModal();
        return;
    }
    // Keeping the old name is allowed. The comparison is exact, so "10x" and "10X" count as
    // different names.
    if (name != m_oldName && m_names.contains(name)) {
        QString text = textById("ids_calibratedlgmagnificationexists");
        // The text may mark the place of the name with either placeholder.
        text.replace(QStringLiteral("%s"), name);
        text.replace(QStringLiteral("%1"), name);
        KvMessageBox box(this, text, MSG_OK, MSG_OK);
        box.showModal();
        return;
    }
    accept();
}
