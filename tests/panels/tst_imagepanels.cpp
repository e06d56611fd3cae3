// The colour, light-frequency, frame-speed, chroma, flip, sampling, bit-depth
// and conversion-gain panels on their own.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QCheckBox>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

#include "base/texttable.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvframepanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "support_panels.h"

// Qt Test runs the private slots in order of declaration, with initTestCase first, and calls a
// test that has a _data partner once per row of that table. Each case builds its own panel, drives
// it through setters, clicks or keys, and counts what comes out with QSignalSpy. The counts matter
// as much as the values: they pin down which setters report a change and which stay silent. Panels
// share nothing between cases, but the text table is program-wide, so the case that edits it must
// put it back.
class TestImagePanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvtest::setUpProgram(); }

    void colourSetters_data();
    void colourSetters();
    void colourSliderPressAndRelease();
    void lightFrequencyCodesAndSteps();
    void frameSpeedSetter();
    void chromaVariants();
    void flipsReportOnlyClicks();
    void subsampleModes();
    void bitDepthTexts_data();
    void bitDepthTexts();
    void bitsTextToleratesStrayPercent();
    void conversionGain_data();
    void conversionGain();
    void conversionGainClick();
};

void TestImagePanels::colourSetters_data()
{
    // The first four columns are the setter's input and the last three what the slider must show
    // afterwards. QFETCH looks columns up by name and type, so both sides must change together.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    // A min and max that are both 0 mean "leave the range alone": hue 30 is accepted and the
    // limits stay at -180 and 180.
    QTest::newRow("hue keeps range") << int(KvColorPanel::Hue) << 30 << 0 << 0 << 30 << -180 << 180;
    // The value is clamped to the range passed with it, so 300 in 0..255 shows 255.
    QTest::newRow("saturation clamped") << int(KvColorPanel::Saturation) << 300 << 0 << 255 << 255 << 0 << 255;
    // A real range replaces the old limits, here with -20..20, and -10 fits inside it.
    QTest::newRow("brightness new range") << int(KvColorPanel::Brightness) << -10 << -20 << 20 << -10 << -20 << 20;
    QTest::newRow("contrast") << int(KvColorPanel::Contrast) << -100 << 0 << 0 << -100 << -100 << 100;
    // Clamping also applies when the range is kept: 5 lies under the existing minimum of 20, so 20
    // is shown.
    QTest::newRow("gamma below") << int(KvColorPanel::Gamma) << 5 << 0 << 0 << 20 << 20 << 180;
}

void TestImagePanels::colourSetters()
{
    QFETCH(int, row);
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, shown);
    QFETCH(int, lo);
    QFETCH(int, hi);
    KvColorPanel p(nullptr);
    using Setter = void (KvColorPanel::*)(int, int, int);
    using Signal = void (KvColorPanel::*)(int);
    // Both arrays are indexed by the row number, so their order has to match the values of
    // KvColorPanel::Row.
    const Setter setters[] = { &KvColorPanel::setHue, &KvColorPanel::setSaturation, &KvColorPanel::setBrightness,
                               &KvColorPanel::setContrast, &KvColorPanel::setGamma };
    const Signal signals_[] = { &KvColorPanel::valueHueChanged, &KvColorPanel::valueSatChanged,
                                &KvColorPanel::valueBriChanged, &KvColorPanel::valueConChanged,
                                &KvColorPanel::valueGamChanged };
    QSignalSpy spy(&p, signals_[row]);
    const auto r = KvColorPanel::Row(row);
    // A new panel may already stand at the expected value, and then the setter has nothing to
    // report. The signal counts below depend on this starting value.
    const int before = p.slider(r)->value();
    (p.*setters[row])(value, min, max);
    QCOMPARE(p.slider(r)->value(), shown);
    QCOMPARE(p.slider(r)->minimum(), lo);
    QCOMPARE(p.slider(r)->maximum(), hi);
    QCOMPARE(p.valueLabel(r)->text(), QString::number(shown));
    // One call gives at most one signal, even when it changes the range as well as the value.
    QCOMPARE(spy.count(), before == shown ? 0 : 1);
    (p.*setters[row])(shown, 0, 0);
    // Setting the value already shown, with the range kept, must not add a signal.
    QCOMPARE(spy.count(), before == shown ? 0 : 1);
    // A key step is sent like a drag.
    QTest::keyClick(p.slider(r), shown == hi ? Qt::Key_Left : Qt::Key_Right);
    // The key has to move the slider to be counted: saturation at 255 is at its upper limit and
    // needs Left, while gamma at 20 can go Right.
    QCOMPARE(spy.count(), (before == shown ? 0 : 1) + 1);
}

void TestImagePanels::colourSliderPressAndRelease()
{
    KvColorPanel p(nullptr);
    p.resize(300, 400);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p, kvtest::kWaitMs));
    QSignalSpy pressed(&p, &KvColorPanel::sliderPressed);
    QSignalSpy released(&p, &KvColorPanel::sliderReleased);
    for (int row = 0; row < KvColorPanel::RowCount; ++row) {
        QSlider* s = p.slider(KvColorPanel::Row(row));
        const QPoint handle = s->rect().center();
        // Find the handle: the slider's value sits at its position.
        QStyleOptionSlider opt;
        // initFrom copies only general widget state, so range, position and value are filled in by
        // hand. The style works out the handle rectangle from them.
        opt.initFrom(s);
        opt.orientation = s->orientation();
        opt.minimum = s->minimum();
        opt.maximum = s->maximum();
        opt.sliderPosition = s->sliderPosition();
        opt.sliderValue = s->value();
        const QRect h = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
        // The press has to land on the handle, because QSlider does not start a drag, or emit
        // sliderPressed, for a press on the groove.
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, h.isValid() ? h.center() : handle);
        QTest::mouseMove(s, h.center() + QPoint(10, 0));
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, h.center() + QPoint(10, 0));
    }
    // The spies live across the whole loop, so the totals mean one press and one release per
    // slider.
    QCOMPARE(pressed.count(), int(KvColorPanel::RowCount));
    QCOMPARE(released.count(), int(KvColorPanel::RowCount));
}

void TestImagePanels::lightFrequencyCodesAndSteps()
{
    KvPowerPanel p(nullptr);
    p.show();
    QSignalSpy code(&p, &KvPowerPanel::clickedLightFrequency);
    QSignalSpy step(&p, &KvPowerPanel::expTimeStepChanged);
    // Unlike the flip, chroma and gain setters, this one emits, sending both the code and the
    // matching exposure step.
    p.setLightFrequency(eLightAc60, true);
    QCOMPARE(code.count(), 1);
    QCOMPARE(code.at(0).at(0).toInt(), int(eLightAc60));
    QCOMPARE(code.at(0).at(1).toBool(), true);
    QCOMPARE(step.count(), 1);
    // The step equals 1000 / (2 * 60) = 8.333; for the 50 setting below it is 1000 / (2 * 50) =
    // 10. QCOMPARE compares floats with a tolerance.
    QCOMPARE(step.at(0).at(0).toFloat(), 8.333333f);
    // Choosing the frequency already set is silent.
    p.setLightFrequency(eLightAc60, true);
    QCOMPARE(code.count(), 1);
    p.dcRadio()->click();
    QCOMPARE(code.count(), 2);
    QCOMPARE(code.at(1).at(0).toInt(), int(eLightDc));
    QCOMPARE(step.at(1).at(0).toFloat(), 0.001f);
    p.setLightFrequency(eLightAc50, true);
    QCOMPARE(code.at(2).at(0).toInt(), int(eLightAc50));
    QCOMPARE(step.at(2).at(0).toFloat(), 10.0f);
    // A code outside those handled is ignored: no signal is sent and the earlier choice stays
    // checked.
    p.setLightFrequency(eLightFrequency(5), true);
    QCOMPARE(code.count(), 3);
    QVERIFY(p.ac50Radio()->isChecked());
}

void TestImagePanels::frameSpeedSetter()
{
    KvFramePanel p(nullptr);
    QCOMPARE(p.slider()->maximum(), 3);
    QSignalSpy spy(&p, &KvFramePanel::valueFrameSpeedChanged);
    // As with the colour setters, 0 and 0 keep the range, so 2 passes under the maximum of 3.
    p.setFrameSpeed(2, 0, 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    // The new range applies before the clamp: 5 in 0..4 becomes 4, which the old maximum of 3
    // would not have allowed.
    p.setFrameSpeed(5, 0, 4);
    QCOMPARE(p.slider()->value(), 4);
    QTest::keyClick(p.slider(), Qt::Key_Left);
    QCOMPARE(spy.last().at(0).toInt(), 3);
}

void TestImagePanels::chromaVariants()
{
    // The second constructor argument picks the variant; only 1 shows the negative radio. Both
    // panels are shown first because isVisible is false while a parent is hidden.
    KvChromaPanel v0(nullptr, 0);
    KvChromaPanel v1(nullptr, 1);
    v0.show();
    v1.show();
    QVERIFY(v0.colorRadio()->isChecked());
    QVERIFY(!v0.negativeRadio()->isVisible());
    QVERIFY(v1.negativeRadio()->isVisible());
    QSignalSpy spy(&v0, &KvChromaPanel::clickedColorMode);
    v0.greyRadio()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(0).at(1).toBool(), false);
    // The setter moves the radios in both directions without a signal, so the count below is still
    // the 1 from the click.
    v0.setColorMode(true);
    QVERIFY(v0.colorRadio()->isChecked() && !v0.greyRadio()->isChecked());
    v0.setColorMode(false);
    QVERIFY(!v0.colorRadio()->isChecked() && v0.greyRadio()->isChecked());
    QCOMPARE(spy.count(), 1);
    QSignalSpy neg(&v1, &KvChromaPanel::clickedColorMode);
    v1.negativeRadio()->click();
    QCOMPARE(neg.at(0).at(0).toInt(), 2);
}

void TestImagePanels::flipsReportOnlyClicks()
{
    KvFlipPanel p(nullptr);
    p.show();
    QSignalSpy h(&p, &KvFlipPanel::clickedHFlip);
    QSignalSpy v(&p, &KvFlipPanel::clickedVFlip);
    p.setHFlip(true);
    p.setVFlip(true);
    QCOMPARE(h.count() + v.count(), 0);
    QVERIFY(p.hFlipBox()->isChecked());
    // The silent setter left the box checked, so this click clears it and reports false.
    p.hFlipBox()->click();
    QCOMPARE(h.count(), 1);
    QCOMPARE(h.at(0).at(0).toBool(), false);
    p.enableVFlip(false);
    QVERIFY(!p.vFlipBox()->isEnabled());
}

void TestImagePanels::subsampleModes()
{
    KvSamplePanel p(nullptr);
    p.show();
    QSignalSpy spy(&p, &KvSamplePanel::clickedSubSample);
    // Mode 1 selects skip and mode 0, as the click below reports, selects bin. Mode 2 matches
    // neither radio and disables the content.
    p.setSubsample(1, true);
    QVERIFY(p.skipRadio()->isChecked() && !p.binRadio()->isChecked());
    QCOMPARE(spy.count(), 0);
    p.binRadio()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    QVERIFY(p.content()->isEnabled());
    p.setSubsample(2, true);
    QVERIFY(!p.content()->isEnabled());
}

void TestImagePanels::bitDepthTexts_data()
{
    QTest::addColumn<int>("maxBits");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("highEnabled");
    QTest::addColumn<int>("highBits");
    QTest::addColumn<bool>("eightChecked");
    // With a maximum of 8 the high radio is disabled but still labelled 16.
    QTest::newRow("8 bits only") << 8 << 0 << false << 16 << true;
    QTest::newRow("12 bits") << 12 << 1 << true << 12 << false;
    QTest::newRow("16 bits") << 16 << 1 << true << 16 << false;
    // Mode 0 picks 8-bit even though the high depth is on offer; mode 1 picks the high one.
    QTest::newRow("10 bits, 8 chosen") << 10 << 0 << true << 10 << true;
}

void TestImagePanels::bitDepthTexts()
{
    QFETCH(int, maxBits);
    QFETCH(int, mode);
    QFETCH(bool, highEnabled);
    QFETCH(int, highBits);
    QFETCH(bool, eightChecked);
    KvBitdepthPanel p(nullptr);
    p.show();
    QSignalSpy spy(&p, &KvBitdepthPanel::clickedBitdepth);
    p.setBitdepth(maxBits, mode, true);
    QVERIFY(p.eightBitRadio()->isEnabled());
    QCOMPARE(p.highDepthRadio()->isEnabled(), highEnabled);
    QCOMPARE(p.highDepthRadio()->text(), QString::number(highBits) + QStringLiteral("-bit"));
    QCOMPARE(p.eightBitRadio()->text(), QStringLiteral("8-bit"));
    QCOMPARE(p.eightBitRadio()->isChecked(), eightChecked);
    QCOMPARE(p.highDepthRadio()->isChecked(), !eightChecked);
    QCOMPARE(spy.count(), 0);
    // Other maxima leave the radios as they are; other modes disable.
    p.setBitdepth(9, mode, true);
    QCOMPARE(p.highDepthRadio()->text(), QString::number(highBits) + QStringLiteral("-bit"));
    QVERIFY(p.content()->isEnabled());
    p.setBitdepth(maxBits, 3, true);
    QVERIFY(!p.content()->isEnabled());
}

void TestImagePanels::bitsTextToleratesStrayPercent()
{
    // bitsText reads this shared table at each call, so edits take effect at once. The saved
    // string goes back at the end for the cases that follow.
    TextTable* table = textTable();
    const QString saved = table->value("ids_bits");
    (*table)["ids_bits"] = QStringLiteral("%d bits (100%)");
    // Only %d is replaced. The lone percent sign must survive, which a printf-style call would not
    // guarantee.
    QCOMPARE(KvBitdepthPanel::bitsText(12), QStringLiteral("12 bits (100%)"));
    (*table)["ids_bits"] = QStringLiteral("bits %s %n");
    // Without %d the number is put in front with a space, and %s and %n stay plain text. Given to
    // printf, they would read or write through arguments that were never passed.
    QCOMPARE(KvBitdepthPanel::bitsText(12), QStringLiteral("12 bits %s %n"));
    (*table)["ids_bits"] = saved;
}

void TestImagePanels::conversionGain_data()
{
    QTest::addColumn<int>("maxMode");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("contentOn");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("hdrOn");
    // The highest mode decides what is on offer: with eGainHcg, LCG can be chosen but HDR is
    // disabled.
    QTest::newRow("LCG of two") << int(eGainHcg) << int(eGainLcg) << true << "LCG" << false;
    QTest::newRow("HDR of three") << int(eGainHdr) << int(eGainHdr) << true << "HDR" << true;
    // A highest mode of eGainLcg turns the whole content off, yet the mode is still checked and
    // the HDR radio's own enabled flag is left on.
    QTest::newRow("no modes") << int(eGainLcg) << int(eGainHcg) << false << "HCG" << true;
    QTest::newRow("bad mode") << int(eGainHdr) << 3 << false << "" << true;
}

void TestImagePanels::conversionGain()
{
    QFETCH(int, maxMode);
    QFETCH(int, mode);
    QFETCH(bool, contentOn);
    QFETCH(QString, checked);
    QFETCH(bool, hdrOn);
    KvGainPanel p(nullptr);
    p.show();
    QSignalSpy spy(&p, &KvGainPanel::clickedGain);
    p.setConversionGain(eConversionGain(maxMode), eConversionGain(mode), true);
    QCOMPARE(p.content()->isEnabled(), contentOn);
    QString on;
    for (QRadioButton* r : { p.hcgRadio(), p.lcgRadio(), p.hdrRadio() })
        if (r->isChecked())
            on = r->text();
    QCOMPARE(on, checked);
    // isEnabledTo ignores the state of the content itself. isEnabled would be false whenever the
    // content is off and would hide the radio's own flag in the last two rows.
    QCOMPARE(p.hdrRadio()->isEnabledTo(p.content()), hdrOn);
    QCOMPARE(spy.count(), 0);
}

void TestImagePanels::conversionGainClick()
{
    KvGainPanel p(nullptr);
    // Showing the panel also runs its layout, which the position checks at the end need.
    p.show();
    QSignalSpy spy(&p, &KvGainPanel::clickedGain);
    p.hcgRadio()->click();
    p.hcgRadio()->click();
    // The second click hits a radio that is already checked and is still reported, so the signal
    // follows clicks and not changes of state.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), int(eGainHcg));
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toInt(), int(eGainHcg));
    // Top to bottom HCG, LCG, HDR.
    QVERIFY(p.hcgRadio()->y() < p.lcgRadio()->y());
    QVERIFY(p.lcgRadio()->y() < p.hdrRadio()->y());
}

// Creates the application object and runs the slots. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestImagePanels)
#include "tst_imagepanels.moc"
