/*
 * Turns a line's pixel length and a typed real length into a resolution and reports it by signal.
 * onLengthChanged() brings in the pixel length; typing a length or changing the unit runs
 * computeResolution(), after which updateOk() decides whether OK is available. m_actualText holds
 * the typed length and is emptied when the line changes, which blanks the resolution until a
 * length is typed again. OK closes the dialog after its checks and Apply sends the resolution
 * while it stays open. Each way of ending the dialog passes through onFinished().
 */
#include "measure/kvcalibrationdlg.h"

#include <QComboBox>
#include <QGridLayout>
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
#include "measure/lengthunit.h"

KvCalibrationDlg::KvCalibrationDlg(const QList<Calibration>& list, bool withApply, QWidget* parent)
    : QDialog(parent)
{
    // Registering the type by name lets queued connections carry it as a signal argument.
    qRegisterMetaType<Calibration>("Calibration");
    setWindowTitle(textById("ids_calibrate"));
    setDialogWindowFlags(this, Qt::WindowStaysOnTopHint);
    // The dialog deletes itself on closing, so it must be created with new, and no pointer to it
    // may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    for (const Calibration& c : list)
        m_names << c.magnification;

    m_magnifyCombo = new QComboBox(this);
    m_magnifyCombo->setEditable(true);
    m_magnifyCombo->addItems({ "4X", "10X", "20X", "40X", "100X" });
    // No entry is preselected, so the name starts empty and must be chosen or typed.
    m_magnifyCombo->setCurrentIndex(-1);
    m_unitCombo = new QComboBox(this);
    m_unitCombo->addItems(physicalUnitEntries(QStringLiteral(" ")));
    m_unitCombo->setCurrentIndex(0);
    m_actualEdit = new QLineEdit(this);
    m_pixelEdit = new QLineEdit(this);
    // This field is for display, but its text is also the pixel length that computeResolution()
    // divides.
    m_pixelEdit->setEnabled(false);
    m_resEdit = new QLineEdit(this);
    m_resEdit->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(1, 1, 1, 1);
    grid->addWidget(new QLabel(textById("ids_beilv"), this), 0, 0);
    grid->addWidget(m_magnifyCombo, 0, 1);
    grid->addWidget(new QLabel(textById("IDD_CALIBRATE.ac"), this), 1, 0);
    grid->addWidget(m_actualEdit, 1, 1);
    grid->addWidget(m_unitCombo, 1, 2);
    grid->addWidget(new QLabel(textById("IDD_CALIBRATE.pi"), this), 2, 0);
    grid->addWidget(m_pixelEdit, 2, 1);
    grid->addWidget(new QLabel(textById("ids_res"), this), 3, 0);
    grid->addWidget(m_resEdit, 3, 1);
    grid->addWidget(new QLabel(textById("IDD_CALIBRATE.pm"), this), 3, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(textById("ids_cancel"), this);
    m_cancel->setAutoDefault(false);
    m_ok = new QPushButton(textById("ids_ok"), this);
    m_ok->setAutoDefault(true);
    m_ok->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    // Without Apply, m_apply stays null, and so does applyButton().
    if (withApply) {
        m_apply = new QPushButton(textById("ids_apply"), this);
        m_apply->setAutoDefault(false);
        buttons->addWidget(m_apply);
        connect(m_apply, &QPushButton::clicked, this, &KvCalibrationDlg::onApply);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The signals are connected after the fields are set up, so filling the combos does not run
    // the slots.
    connect(m_magnifyCombo, &QComboBox::editTextChanged, this, &KvCalibrationDlg::onMagnificationEditChanged);
    connect(m_unitCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvCalibrationDlg::onCurUnitIndexChanged);
    connect(m_actualEdit, &QLineEdit::textChanged, this, &KvCalibrationDlg::onActualLengthEditTextChanged);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &KvCalibrationDlg::onOk);
    connect(this, &QDialog::finished, this, &KvCalibrationDlg::onFinished);
    m_magnifyCombo->setFocus();
    m_ok->setEnabled(true);
    setFixedSize(sizeHint());
}

double KvCalibrationDlg::metreFactor(int comboIndex)
{
    // The combo lists the units from the nanometre on; any other index
    // has no physical unit (factor 1), as in the unit numbering.
    return comboIndex >= 0 && comboIndex < eUnitInch ? ::metreFactor(unitAt(comboIndex)) : 1.0;
}

eLengthUnit KvCalibrationDlg::unitAt(int comboIndex)
{
    // Entry 0 is the nanometre, unit 1, and entry 5 the inch, unit 6.
    return eLengthUnit(eUnitNanometre + comboIndex);
}

int KvCalibrationDlg::indexOfUnit(eLengthUnit unit)
{
    return unit - eUnitNanometre;
}

void KvCalibrationDlg::setUnit(int unit)
{
    if (unit >= eUnitNanometre && unit <= m_unitCombo->count())
        m_unitCombo->setCurrentIndex(indexOfUnit(eLengthUnit(unit)));
}

void KvCalibrationDlg::onLengthChanged(double length)
{
    // A repeat of the same length must stop here, because the steps below would discard the typed
    // length and disable OK.
    if (std::fabs(length - m_pixelLength) <= 0.000001)
        return;
    m_pixelLength = length;
    // The resolution is computed from this rounded text, so it matches the pixel length on show:
    // 100.456 counts as 100.46.
    m_pixelEdit->setText(QString::number(length, 'f', 2));
    // The typed length belonged to the old line: ask for it again.
    onActualLengthEditTextChanged(QString());
}

void KvCalibrationDlg::computeResolution()
{
    const double p = m_pixelEdit->text().trimmed().toDouble();
    const double a = toHalfWidth(m_actualText).trimmed().toDouble();
    // A line of 200 pixels and a typed 10 give 20, times the factor of the unit. Text that is not
    // a number reads as 0 and takes the same branch as a typed 0: infinity with a line, 0 without
    // one, which also avoids 0 / 0.
    const double res = (a == 0.0 ? (p > 0 ? INFINITY : 0.0) : p / a) * metreFactor(m_unitCombo->currentIndex());
    // The member keeps the full value for the signals; only the text is rounded.
    m_resolution = res;
    // The fixed spelling "inf" is what updateOk() looks for.
    m_resEdit->setText(std::isinf(res) ? QStringLiteral("inf") : QString::number(res, 'f', 2));
}

void KvCalibrationDlg::updateOk(const QString& magnification)
{
    // A negative resolution does not disable OK; onOk() refuses it with a message.
    m_ok->setEnabled(!m_actualText.isEmpty() && !magnification.isEmpty()
                     && m_resEdit->text() != QLatin1String("inf"));
}

void KvCalibrationDlg::onActualLengthEditTextChanged(QString text)
{
    m_actualText = text;
    if (!text.isEmpty())
        computeResolution();
    else
        m_resEdit->clear();
    // This must follow the computation, because updateOk() reads the resolution text just written.
    updateOk(m_magnifyCombo->currentText());
}

void KvCalibrationDlg::onCurUnitIndexChanged(int)
{
    // With no typed length there is no resolution to convert to the new unit.
    if (!m_actualText.isEmpty()) {
        computeResolution();
        updateOk(m_magnifyCombo->currentText());
    }
}

void KvCalibrationDlg::onMagnificationEditChanged(QString text)
{
    updateOk(text);
    m_magnification = m_magnifyCombo->currentText();
}

// Checks the name, then the value, then the range; the first failure shows its message and leaves
// the dialog open. The negated comparison refuses NaN along with 0 and negative values.
void KvCalibrationDlg::onOk(bool)
{
    // Every name in the list is taken here, as the dialog makes a new entry and has no old name to
    // exempt.
    if (m_names.contains(m_magnification)) {
        QString text = textById("ids_calibratedlgmagnificationexists");
        text.replace(QStringLiteral("%s"), m_magnification);
        text.replace(QStringLiteral("%1"), m_magnification);
        KvMessageBox box(this, text, MSG_OK, MSG_OK);
        box.showModal();
        return;
    }
    // An infinite or negative resolution never becomes a calibration.
    if (!(m_resolution > 0) || std::isinf(m_resolution) || m_actualText.isEmpty()) {
        KvMessageBox box(this, textById("ids_inputv"), MSG_OK, MSG_OK);
        box.showModal();
        return;
    }
    if (!refuseOutOfRange())
        accept();
}

void KvCalibrationDlg::onFinished(int result)
{
    // Cancelling also emits, with a default Calibration, so a receiver hears of the end either way
    // and must tell the two apart by content.
    if (result == QDialog::Accepted)
        emit calibrationComplete(Calibration{ m_magnification, m_resolution, unitAt(m_unitCombo->currentIndex()) });
    else
        emit calibrationComplete(Calibration());
}

void KvCalibrationDlg::onApply()
{
    // An infinite or negative value would leave the page without sound measures.
    if (std::isinf(m_resolution) || m_resolution < 0)
        return;
    // Apply asks for no name, and a resolution of 0 passes through to the receiver.
    if (!refuseOutOfRange())
        emit calibrationApply(m_resolution);
}

bool KvCalibrationDlg::refuseOutOfRange()
{
    // 0 is no calibration (Apply before a length was typed); OK refuses
    // it on its own.
    if (m_resolution == 0.0 || isPlausibleResolution(m_resolution))
        return false;
    KvMessageBox box(this, textById("ids_resolutionrange"), MSG_OK, MSG_OK);
    box.showModal();
    return true;
}

#include "moc_kvcalibrationdlg.cpp"
