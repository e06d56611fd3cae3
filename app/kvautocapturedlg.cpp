/*
 * Builds the time-lapse dialog and turns its controls into two numbers, the interval and the image
 * count. It starts with one image every 5 seconds and a limit of 10. A spin box can be edited only
 * while the option beside it is chosen, and it keeps its value while disabled.
 */
#include "app/kvautocapturedlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/dialogflags.h"
#include "base/kvsavepanel.h"
#include "base/texttable.h"

KvAutoCaptureDlg::KvAutoCaptureDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(textById("IDD_AUTO.tl"));
    setDialogWindowFlags(this);

    auto* saveBox = new QGroupBox(this);
    m_savePanel = new KvSavePanel(0, saveBox);
    auto* saveLayout = new QVBoxLayout(saveBox);
    saveLayout->addWidget(m_savePanel);

    auto* modeBox = new QGroupBox(textById("IDD_AUTO.cm"), this);
    // The two radio buttons share modeBox as parent, which makes Qt treat them as exclusive.
    m_everyFrame = new QRadioButton(textById("IDD_AUTO.ef"), modeBox);
    m_intervalButton = new QRadioButton(textById("IDD_AUTO.time"), modeBox);
    m_intervalButton->setChecked(true);
    m_intervalBox = new QSpinBox(modeBox);
    m_intervalBox->setRange(1, 3600);
    m_intervalBox->setValue(5);
    m_countCheck = new QCheckBox(textById("IDD_AUTO.tt"), modeBox);
    m_countCheck->setChecked(true);
    m_countBox = new QSpinBox(modeBox);
    m_countBox->setRange(1, 9999);
    m_countBox->setValue(10);
    auto* grid = new QGridLayout(modeBox);
    grid->addWidget(m_everyFrame, 0, 0);
    grid->addWidget(m_intervalButton, 1, 0);
    grid->addWidget(m_intervalBox, 1, 1);
    grid->addWidget(m_countCheck, 2, 0);
    grid->addWidget(m_countBox, 2, 1);

    // Reads the button instead of the signal's argument, because the two buttons report opposite
    // states for the same change. No call is needed at the start: the interval button is checked
    // and its box enabled already.
    auto followInterval = [this](bool) { m_intervalBox->setEnabled(m_intervalButton->isChecked()); };
    connect(m_everyFrame, &QRadioButton::toggled, this, followInterval);
    connect(m_intervalButton, &QRadioButton::toggled, this, followInterval);
    connect(m_countCheck, &QCheckBox::toggled, m_countBox, &QSpinBox::setEnabled);

    auto* cancel = new QPushButton(textById("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* ok = new QPushButton(textById("ids_ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(ok, &QPushButton::released, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    buttons->setSpacing(10);

    auto* top = new QVBoxLayout(this);
    top->addWidget(saveBox);
    top->addWidget(modeBox);
    top->addLayout(buttons);
    // Comes last, since the size hint depends on the finished layout.
    setFixedSize(sizeHint());
}

// The box starts at 1, so 0 is free to mean every frame.
int KvAutoCaptureDlg::interval() const
{
    return m_intervalButton->isChecked() ? m_intervalBox->value() : 0;
}

// Unchecking the limit gives 0 and leaves the number in the box for the next time.
int KvAutoCaptureDlg::count() const
{
    return m_countCheck->isChecked() ? m_countBox->value() : 0;
}
