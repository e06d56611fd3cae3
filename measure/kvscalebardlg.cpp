/*
 * Asks for a scale bar length and accepts it only if it converts to a plausible number of pixels.
 * The edit's text is parsed anew at each query, so length(), pixelLength() and onAccept() agree
 * with what is shown. The caller must set the resolution before the dialog runs, because the check
 * on OK already converts with it.
 */
#include "measure/kvscalebardlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cfloat>
#include <cmath>

#include "base/dialogflags.h"
#include "base/kvmessagebox.h"
#include "base/texthelpers.h"
#include "base/texttable.h"
#include "base/unithelpers.h"
#include "measure/lengthunit.h"

KvScaleBarDlg::KvScaleBarDlg(bool withUnits, int unit, QWidget* parent)
    : QDialog(parent)
    , m_withUnits(withUnits)
{
    setWindowTitle(textById("ids_scalebar"));
    setDialogWindowFlags(this);

    m_lengthEdit = new QLineEdit(this);
    auto* first = new QHBoxLayout;
    first->addWidget(m_lengthEdit);
    if (withUnits) {
        m_unitCombo = new QComboBox(this);
        m_unitCombo->setEditable(true);
        // With the line edit read-only, a unit can be picked but not typed.
        m_unitCombo->lineEdit()->setReadOnly(true);
        // The entry order must follow eLengthUnit, since unitIndex() is cast straight to it;
        // pixels come first.
        m_unitCombo->addItem(textById("IDD_CALIBRATE.pi"));
        m_unitCombo->addItems(physicalUnitEntries());
        // A unit outside the list falls back to pixels.
        m_unitCombo->setCurrentIndex((unit >= eUnitPixel && unit < m_unitCombo->count()) ? unit : eUnitPixel);
        first->addWidget(m_unitCombo);
    } else {
        first->addWidget(new QLabel(textById("IDD_CALIBRATE.pi"), this));
    }

    auto* cancel = new QPushButton(textById("ids_cancel"), this);
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(textById("ids_ok"), this);
    ok->setAutoDefault(true);
    // Enter in the length edit thus goes to OK.
    ok->setDefault(true);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* second = new QHBoxLayout;
    second->addWidget(cancel);
    second->addWidget(ok);
    connect(ok, &QPushButton::pressed, this, &KvScaleBarDlg::onAccept);
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);

    auto* top = new QVBoxLayout(this);
    top->addLayout(first);
    top->addLayout(second);
    setFixedSize(sizeHint());
    m_lengthEdit->setFocus();
}

float KvScaleBarDlg::parseLength(const QString& text)
{
    bool ok = false;
    const float v = toHalfWidth(text).trimmed().toFloat(&ok);
    // Unreadable, infinite and NaN input all become 0, which onAccept() refuses.
    return (ok && std::isfinite(v)) ? v : 0.0f;
}

float KvScaleBarDlg::length() const
{
    return parseLength(m_lengthEdit->text());
}

int KvScaleBarDlg::unitIndex() const
{
    return (m_withUnits && m_unitCombo) ? m_unitCombo->currentIndex() : 0;
}

double KvScaleBarDlg::pixelLength() const
{
    // The factor is a divisor, in units per pixel: a length of 100 with a factor of 0.5 makes 200
    // pixels.
    return double(length()) / pixelsPerMeter(m_resolution, eLengthUnit(unitIndex()));
}

void KvScaleBarDlg::onAccept()
{
    const char* refusal = "ids_inputv";
    // Refuses zero, negative and unreadable lengths before the conversion; a valid number with an
    // implausible pixel length gets a message of its own.
    if (length() > FLT_MIN) {
        if (isPlausiblePixelLength(pixelLength())) {
            accept();
            return;
        }
        refusal = "ids_scalebarrange";
    }
    KvMessageBox box(this, textById(refusal), MSG_OK, MSG_OK);
    box.showModal();
}

#include "moc_kvscalebardlg.cpp"
