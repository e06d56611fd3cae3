/*
 * Builds a two-tab dialog for the trigger display mode and the input/output lines, and copies the
 * line settings between m_io and the controls. setIoSettings() fills the number boxes from m_io,
 * and onAccept() reads the controls back before closing; Cancel leaves m_io alone. In between,
 * three list handlers enable or disable controls: the line choice affects the direction, the
 * direction decides between input and output controls, and the output mode decides on strobe and
 * user-value controls. For an isolated line these steps run as a chain of direct calls.
 */
#include "app/kvtriggeroptiondlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/dialogflags.h"
#include "base/iovalueranges.h"
#include "base/kvsavepanel.h"
#include "base/texttable.h"

namespace {

// The order of ids fixes each entry's index, and that index is what the handlers compare with the
// enums and onAccept() stores.
QComboBox* makeList(QWidget* parent, std::initializer_list<const char*> ids)
{
    auto* list = new QComboBox(parent);
    for (const char* id : ids)
        list->addItem(textById(id));
    return list;
}

QSpinBox* makeBox(QWidget* parent, const IoValueRange& range)
{
    auto* box = new QSpinBox(parent);
    box->setRange(range.min, range.max);
    box->setValue(range.min);
    return box;
}

// A range of 0 to 100 gives "[0,100]", followed by the unit text when micro is set.
QString rangeText(const IoValueRange& range, bool micro)
{
    QString text = QStringLiteral("[%1,%2]").arg(range.min).arg(range.max);
    if (micro)
        text += textById("ids_us");
    return text;
}

} // namespace

KvTriggerOptionDlg::KvTriggerOptionDlg(QWidget* parent)
    : QDialog(parent)
{
    setDialogWindowFlags(this);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildSequencePage(), textById("ids_seqopt"));
    m_ioPage = buildIoPage();
    m_tabs->addTab(m_ioPage, textById("ids_ioctrl"));

    auto* cancel = new QPushButton(textById("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* ok = new QPushButton(textById("ids_ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(ok, &QPushButton::released, this, &KvTriggerOptionDlg::onAccept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_tabs);
    top->addLayout(buttons);
    setShowMode(eTriggerShowLive);
    // Measured once with both tabs present, so the size does not change when setIoPageVisible()
    // removes the second.
    setFixedSize(sizeHint());
}

QWidget* KvTriggerOptionDlg::buildSequencePage()
{
    auto* page = new QWidget(this);
    m_modeGroup = new QButtonGroup(page);
    const char* ids[3] = { "IDD_AUTO.sv", "IDD_AUTO.sw", "IDD_AUTO.sd" };
    QRadioButton* buttons[3];
    // The loop number is caption index, button id and eTriggerShowMode value in one: setShowMode()
    // finds the button by mode and onTriggerModeClicked() casts the id back. Reordering the
    // captions without the enum would pair a text with the wrong mode.
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QRadioButton(textById(ids[i]), page);
        m_modeGroup->addButton(buttons[i], i);
    }
    connect(m_modeGroup, &QButtonGroup::idClicked, this,
            &KvTriggerOptionDlg::onTriggerModeClicked);
    m_savePanel = new KvSavePanel(0, page);

    auto* inner = new QVBoxLayout;
    inner->setSpacing(5);
    // The save panel sits directly under the one mode that enables it, so the files button comes
    // last on screen whatever its id.
    inner->addWidget(buttons[eTriggerShowFiles]);
    inner->addWidget(m_savePanel);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(10);
    layout->addWidget(buttons[eTriggerShowLive]);
    layout->addWidget(buttons[eTriggerShowPages]);
    layout->addLayout(inner);
    return page;
}

QWidget* KvTriggerOptionDlg::buildIoPage()
{
    auto* page = new QWidget(this);
    m_lineSelector = makeList(page, { "ids_ioctrlii", "ids_ioctrlio", "ids_ioctrlg0" });
    m_gpioMode = makeList(page, { "ids_ioctrlip", "ids_ioctrlop" });
    m_outputInverter = makeList(page, { "ids_no", "ids_yes" });
    m_inputActivation = makeList(page, { "ids_ioctrlpo", "ids_ioctrlne" });
    m_outputMode = makeList(page, { "ids_ioctrlft", "ids_ioctrlea", "ids_ioctrlsb", "ids_ioctrluo" });
    m_strobeDelayMode = makeList(page, { "ids_ioctrlpd", "ids_ioctrldl" });
    m_counterSource = makeList(page, { "ids_ioctrlii", "ids_ioctrlg0", "ids_ioctrlg1" });
    m_psSource = makeList(page, { "ids_ioctrlii", "ids_ioctrlg0", "ids_ioctrlg1" });
    using namespace IoValueRanges;
    m_debouncer = makeBox(page, kDebouncerTime);
    m_triggerDelay = makeBox(page, kDelayTime);
    m_strobeDelay = makeBox(page, kDelayTime);
    m_strobeDuration = makeBox(page, kDelayTime);
    m_userValue = makeBox(page, kUserValue);
    m_counterValue = makeBox(page, kCounterValue);
    m_format = new QLabel(textById("ids_ioctrloc"), page);
    m_reset = new QPushButton(textById("ids_reset"), page);

    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(10, 10, 10, 10);
    auto label = [page](const char* id) { return new QLabel(textById(id), page); };
    // Each half of a row: a caption over 3 columns, then a list over 4 or a
    // box over 2 with its range over 2.
    auto listHalf = [&](int row, int col, const char* id, QWidget* list) {
        grid->addWidget(label(id), row, col, 1, 3);
        grid->addWidget(list, row, col + 3, 1, 4);
    };
    // With col 7 the caption takes columns 7 to 9, the box 10 and 11, the range 12 and 13. Both
    // halves thus fill 14 columns, the span given to the separator line below.
    auto boxHalf = [&](int row, int col, const char* id, QSpinBox* box, const QString& range) {
        grid->addWidget(label(id), row, col, 1, 3);
        grid->addWidget(box, row, col + 3, 1, 2);
        grid->addWidget(new QLabel(range, page), row, col + 5, 1, 2);
    };
    listHalf(0, 0, "IDD_IOCONTROL.ls", m_lineSelector);
    listHalf(0, 7, "IDD_IOCONTROL.om", m_outputMode);
    listHalf(1, 0, "IDD_IOCONTROL.gm", m_gpioMode);
    boxHalf(1, 7, "IDD_IOCONTROL.td", m_triggerDelay, rangeText(kDelayTime, true));
    // A plain label passed as the list: the format is shown, not chosen, and
    // onLsComboIndexChanged() changes its text.
    listHalf(2, 0, "ids_format", m_format);
    listHalf(2, 7, "IDD_IOCONTROL.sdt", m_strobeDelayMode);
    boxHalf(3, 0, "IDD_IOCONTROL.dt", m_debouncer, rangeText(kDebouncerTime, true));
    boxHalf(3, 7, "IDD_IOCONTROL.sdm", m_strobeDelay, rangeText(kDelayTime, true));
    listHalf(4, 0, "IDD_IOCONTROL.ia", m_inputActivation);
    boxHalf(4, 7, "IDD_IOCONTROL.sd", m_strobeDuration, rangeText(kDelayTime, true));
    listHalf(5, 0, "IDD_IOCONTROL.oi", m_outputInverter);
    boxHalf(5, 7, "IDD_IOCONTROL.uv", m_userValue, QString());
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 6, 0, 1, 14);
    listHalf(7, 0, "IDD_IOCONTROL.cs", m_counterSource);
    listHalf(7, 7, "IDD_IOCONTROL.ps", m_psSource);
    boxHalf(8, 0, "IDD_IOCONTROL.cv", m_counterValue, rangeText(kCounterValue, false));
    grid->addWidget(label("IDD_IOCONTROL.cr"), 8, 7, 1, 3);
    grid->addWidget(m_reset, 8, 10, 1, 4);

    // Start state for the isolated input line: input controls stay enabled, everything for output
    // starts disabled. It is set by hand because the handlers are connected afterwards and have
    // not run.
    m_gpioMode->setEnabled(false);
    m_outputInverter->setEnabled(false);
    m_outputMode->setEnabled(false);
    setStrobeControls(false);
    m_userValue->setEnabled(false);
    m_debouncer->setValue(m_io.debouncerTimeIsolated);

    connect(m_lineSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvTriggerOptionDlg::onLsComboIndexChanged);
    connect(m_gpioMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvTriggerOptionDlg::onGmComboIndexChanged);
    connect(m_outputMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvTriggerOptionDlg::onOmComboIndexChanged);
    connect(m_reset, &QPushButton::clicked, this, &KvTriggerOptionDlg::counterReset);
    return page;
}

void KvTriggerOptionDlg::setInputSide(bool on)
{
    m_debouncer->setEnabled(on);
    m_inputActivation->setEnabled(on);
    m_triggerDelay->setEnabled(on);
}

// Leaves strobe and user-value controls alone, since those depend on the output mode as well.
void KvTriggerOptionDlg::setOutputSide(bool on)
{
    m_outputInverter->setEnabled(on);
    m_outputMode->setEnabled(on);
}

void KvTriggerOptionDlg::setStrobeControls(bool on)
{
    m_strobeDelayMode->setEnabled(on);
    m_strobeDelay->setEnabled(on);
    m_strobeDuration->setEnabled(on);
}

void KvTriggerOptionDlg::onGmComboIndexChanged(int index)
{
    if (index == eGpioInput || index == eGpioOutput) {
        setInputSide(index == eGpioInput);
        setOutputSide(index == eGpioOutput);
    }
    // Both groups go off first; only with the output side on can the selected output mode bring
    // one back. Choosing output while strobe is selected therefore ends with the strobe controls
    // on and the user value off, and choosing input ends with both off.
    setStrobeControls(false);
    m_userValue->setEnabled(false);
    if (m_outputMode->isEnabled())
        onOmComboIndexChanged(m_outputMode->currentIndex());
}

void KvTriggerOptionDlg::onOmComboIndexChanged(int index)
{
    // Relies on the output modes being numbered without gaps from eOutputFrameTrigger to
    // eOutputUser. An index of -1, which a combo box reports for no selection, changes nothing.
    if (index < eOutputFrameTrigger || index > eOutputUser)
        return;
    setStrobeControls(index == eOutputStrobe);
    m_userValue->setEnabled(index == eOutputUser);
}

void KvTriggerOptionDlg::onLsComboIndexChanged(int index)
{
    if (index == eIoLineIsolatedInput || index == eIoLineIsolatedOutput) {
        // The isolated lines have a fixed direction.
        m_gpioMode->setEnabled(false);
        // Calls the handler directly, so the direction takes effect without moving the selection
        // in the disabled list.
        onGmComboIndexChanged(index == eIoLineIsolatedInput ? eGpioInput : eGpioOutput);
        m_format->setText(textById("ids_ioctrloc"));
        m_outputInverter->setCurrentIndex(0);
        // The isolated output line has no debouncer: its box shows 0 and is
        // never written back.
        m_debouncer->setValue(index == eIoLineIsolatedInput ? m_io.debouncerTimeIsolated : 0);
    } else if (index == eIoLineGpio0) {
        m_gpioMode->setEnabled(true);
        setInputSide(true);
        setOutputSide(false);
        setStrobeControls(false);
        m_userValue->setEnabled(false);
        m_format->setText(QStringLiteral("TTL"));
        m_outputInverter->setCurrentIndex(1);
        // The value comes from m_io, and the box is written back only in onAccept(), for the line
        // selected then.
        m_debouncer->setValue(m_io.debouncerTimeGpio0);
    }
}

void KvTriggerOptionDlg::onTriggerModeClicked(int index)
{
    setShowMode(eTriggerShowMode(index));
}

void KvTriggerOptionDlg::setShowMode(eTriggerShowMode mode)
{
    m_showMode = mode;
    // setChecked() does not emit idClicked, so this cannot loop back through
    // onTriggerModeClicked(). A mode without a button leaves the checked one as it was.
    if (QAbstractButton* button = m_modeGroup->button(mode))
        button->setChecked(true);
    m_savePanel->setEnabled(mode == eTriggerShowFiles);
}

void KvTriggerOptionDlg::setIoPageVisible(bool visible)
{
    // Guards against adding the page twice or removing a tab that is not there.
    if (visible == m_ioPageVisible)
        return;
    // removeTab() does not delete the page, so its controls keep their values, onAccept() can
    // still read them, and the same page is added again later.
    if (visible)
        m_tabs->addTab(m_ioPage, textById("ids_ioctrl"));
    else
        m_tabs->removeTab(m_tabs->indexOf(m_ioPage));
    m_ioPageVisible = visible;
}

void KvTriggerOptionDlg::setIoSettings(const IoControlSettings& settings)
{
    m_io = settings;
    // The debouncer box shows the field of the line the list shows, so that
    // accepting never moves one line's value into another's field.
    const int line = m_lineSelector->currentIndex();
    // With 10 stored for the isolated input and 20 for GPIO 0, the box is given 20 on GPIO 0, 0 on
    // the isolated output and 10 otherwise.
    m_debouncer->setValue(line == eIoLineGpio0             ? m_io.debouncerTimeGpio0
                          : line == eIoLineIsolatedOutput ? 0
                                                          : m_io.debouncerTimeIsolated);
    m_triggerDelay->setValue(m_io.triggerDelay);
    m_strobeDelay->setValue(m_io.strobeDelayTime);
    m_strobeDuration->setValue(m_io.strobeDuration);
    m_userValue->setValue(m_io.userValue);
    m_counterValue->setValue(m_io.counterValue);
}

void KvTriggerOptionDlg::onAccept()
{
    // Stored first, because the debouncer branches below test m_io.lineSelector.
    m_io.lineSelector = m_lineSelector->currentIndex();
    m_io.gpioMode = m_gpioMode->currentIndex();
    m_io.outputInverter = m_outputInverter->currentIndex();
    m_io.inputActivation = m_inputActivation->currentIndex();
    m_io.outputMode = m_outputMode->currentIndex();
    m_io.strobeDelayMode = m_strobeDelayMode->currentIndex();
    m_io.counterSource = m_counterSource->currentIndex();
    m_io.psSource = m_psSource->currentIndex();
    // The isolated output matches neither branch, so both stored debouncer times survive. With
    // GPIO 0 selected and 30 in the box, just debouncerTimeGpio0 becomes 30.
    if (m_io.lineSelector == eIoLineGpio0)
        m_io.debouncerTimeGpio0 = m_debouncer->value();
    else if (m_io.lineSelector == eIoLineIsolatedInput)
        m_io.debouncerTimeIsolated = m_debouncer->value();
    // What the boxes show is what goes to the camera: a stored value outside
    // a box's range was shown at the box's nearest limit, and that limit is
    // what is taken.
    m_io.triggerDelay = m_triggerDelay->value();
    m_io.strobeDelayTime = m_strobeDelay->value();
    m_io.strobeDuration = m_strobeDuration->value();
    m_io.userValue = m_userValue->value();
    m_io.counterValue = m_counterValue->value();
    // Comes last, so that m_io is complete when accept() ends the dialog and signals its result.
    accept();
}
