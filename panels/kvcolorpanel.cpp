/*
 * Builds five labelled sliders and a defaults button from a table, and turns each slider move into
 * a signal of its own plus a new number in the label beside it. The table, the handler array and
 * the slider and label arrays share one row index, so their order must agree. Settings come in
 * through the set and enable methods and user changes go out as signals; nothing here talks to a
 * camera. The content must be built before a setter, an enable method or a handler runs, because
 * they use the widget pointers unchecked.
 */
#include "panels/kvcolorpanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "panels/kvsliderrow.h"

namespace {
// The caption is a text id that textById looks up, not the text shown. The range and start value
// apply only until a setter brings another range.
struct RowSpec
{
    const char* caption;
    int min;
    int max;
    int initial;
};
// In row order: hue, saturation, brightness, contrast, gamma.
const RowSpec kRows[KvColorPanel::RowCount] = {
    { "ids_hue", -180, 180, 0 },
    { "ids_sat", 0, 255, 128 },
    { "ids_bri", -64, 64, 0 },
    { "ids_con", -100, 100, 0 },
    { "ids_gamma", 20, 180, 100 },
};
} // namespace

KvColorPanel::KvColorPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    // Called from this body and not left to the base constructor: virtual calls made while the
    // base is being constructed would not reach the overrides below. m_owner is already set here,
    // and createNavBar needs it.
    initPanel();
}

void KvColorPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/color.png"), "ids_coloradjust", m_owner);
}

void KvColorPanel::createContent()
{
    using Handler = void (KvColorPanel::*)(int);
    // Indexed by row like kRows, so entry 0 must be the hue handler and entry 4 the gamma handler.
    // A swapped pair would send one control's value out under the other's signal.
    static const Handler handlers[RowCount] = { &KvColorPanel::onValueChangedHue, &KvColorPanel::onValueChangedSat,
                                                &KvColorPanel::onValueChangedBri,
                                                &KvColorPanel::onValueChangedContrast,
                                                &KvColorPanel::onValueChangedGamma };
    auto* grid = new QGridLayout;
    for (int row = 0; row < RowCount; ++row) {
        const RowSpec& spec = kRows[row];
        auto* caption = new QLabel(textById(spec.caption));
        m_slider[row] = KvSliderRow::makeSlider(spec.min, spec.max, spec.initial);
        // The label gets its first text by hand, since the slider already holds its initial value
        // before valueChanged is connected. Building the panel therefore emits no value signal.
        m_value[row] = new QLabel(QString::number(spec.initial));
        connect(m_slider[row], &QSlider::valueChanged, this, handlers[row]);
        connect(m_slider[row], &QSlider::sliderPressed, this, &KvColorPanel::sliderPressed);
        connect(m_slider[row], &QSlider::sliderReleased, this, &KvColorPanel::sliderReleased);
        // Grid rows go up in twos, so the five controls start at 0, 2, 4, 6 and 8.
        KvSliderRow::addRow(grid, row * 2, caption, m_value[row], m_slider[row]);
    }
    m_defaults = new QPushButton(textById("ids_defaults"));
    // The click is only passed on. The sliders stay where they are until whoever handles the
    // signal calls the setters.
    connect(m_defaults, &QPushButton::clicked, this, &KvColorPanel::clickedColorDft);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addWidget(m_defaults);
    m_content = new QGroupBox;
    // Installing the layout makes the group box the parent of the widgets in it, which is why they
    // are created without one.
    m_content->setLayout(box);
}

// Only the slider is switched; its value label and the defaults button keep their state.
void KvColorPanel::enableHue(bool on) { m_slider[Hue]->setEnabled(on); }
void KvColorPanel::enableSaturation(bool on) { m_slider[Saturation]->setEnabled(on); }
void KvColorPanel::enableBrightness(bool on) { m_slider[Brightness]->setEnabled(on); }
void KvColorPanel::enableContrast(bool on) { m_slider[Contrast]->setEnabled(on); }
void KvColorPanel::enableGamma(bool on) { m_slider[Gamma]->setEnabled(on); }

void KvColorPanel::setHue(int value, int min, int max) { KvSliderRow::setValue(m_slider[Hue], value, min, max); }
void KvColorPanel::setSaturation(int value, int min, int max)
{
    KvSliderRow::setValue(m_slider[Saturation], value, min, max);
}
void KvColorPanel::setBrightness(int value, int min, int max)
{
    KvSliderRow::setValue(m_slider[Brightness], value, min, max);
}
void KvColorPanel::setContrast(int value, int min, int max)
{
    KvSliderRow::setValue(m_slider[Contrast], value, min, max);
}
void KvColorPanel::setGamma(int value, int min, int max) { KvSliderRow::setValue(m_slider[Gamma], value, min, max); }

void KvColorPanel::onValueChangedHue(int value)
{
    // The signal goes out before the label is written, so directly connected receivers run while
    // the label still shows the previous number. The other four handlers keep the same order.
    emit valueHueChanged(value);
    m_value[Hue]->setText(QString::number(value));
}

void KvColorPanel::onValueChangedSat(int value)
{
    emit valueSatChanged(value);
    m_value[Saturation]->setText(QString::number(value));
}

void KvColorPanel::onValueChangedBri(int value)
{
    emit valueBriChanged(value);
    m_value[Brightness]->setText(QString::number(value));
}

void KvColorPanel::onValueChangedContrast(int value)
{
    emit valueConChanged(value);
    m_value[Contrast]->setText(QString::number(value));
}

void KvColorPanel::onValueChangedGamma(int value)
{
    emit valueGamChanged(value);
    m_value[Gamma]->setText(QString::number(value));
}
