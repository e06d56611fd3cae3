/*
 * Feeds a drawn line's pixel length and a typed actual length into the calibration dialog and
 * checks the resolution, which is pixels per metre. The result leaves the dialog through its
 * accessor, the completion signal or the apply signal, and the tests cover all three. The last
 * test turns to the dialog that picks a stored calibration or takes a custom resolution.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "measure/kvcalibrationdlg.h"
#include "measure/kvreadcalibdlg.h"
#include "support_measurehost.h"

class TestCalibrationDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installEnglishTexts(); }
    void resolutionFromTheDrawnLine();
    void movingTheLineAsksForTheLengthAgain();
    void twoDecimalPixelLength();
    void finishReportsRecordOrCancel();
    void applyReportsLastResolution();
    void readDialogRemembersPickedEntry();
};

void TestCalibrationDialogs::resolutionFromTheDrawnLine()
{
    KvCalibrationDlg dlg({}, false);
    dlg.onLengthChanged(200);
    QCOMPARE(dlg.pixelLengthEdit()->text(), QString("200.00"));
    dlg.magnificationCombo()->setEditText("10X");
    dlg.unitCombo()->setCurrentIndex(KvCalibrationDlg::indexOfUnit(eUnitMicrometre));
    dlg.actualLengthEdit()->setText("50");
    // 200 pixels over 50 micrometres is 200 / 0.00005 = 4000000 per metre.
    QCOMPARE(dlg.resolutionEdit()->text(), QString("4000000.00"));
    QVERIFY(dlg.okButton()->isEnabled());
    dlg.unitCombo()->setCurrentIndex(KvCalibrationDlg::indexOfUnit(eUnitMillimetre)); // not retyped
    // A change of unit alone recalculates: 200 / 0.05 = 4000.
    QCOMPARE(dlg.resolutionEdit()->text(), QString("4000.00"));
    dlg.actualLengthEdit()->setText("0");
    // A length of zero divides to infinity. The field shows it as "inf", and OK goes off.
    QCOMPARE(dlg.resolutionEdit()->text(), QString("inf"));
    QVERIFY(!dlg.okButton()->isEnabled());
    // The length is valid again, so the empty name alone must keep OK off.
    dlg.actualLengthEdit()->setText("50");
    dlg.magnificationCombo()->setEditText("");
    QVERIFY(!dlg.okButton()->isEnabled());
}

void TestCalibrationDialogs::movingTheLineAsksForTheLengthAgain()
{
    KvCalibrationDlg dlg({}, false);
    dlg.onLengthChanged(200);
    dlg.magnificationCombo()->setEditText("4X");
    dlg.unitCombo()->setCurrentIndex(KvCalibrationDlg::indexOfUnit(eUnitMicrometre));
    dlg.actualLengthEdit()->setText("50");
    // A new pixel length clears the resolution but leaves the typed 50 in place. Until the length
    // is edited again there is no result to accept.
    dlg.onLengthChanged(100);
    QVERIFY(dlg.resolutionEdit()->text().isEmpty());
    QVERIFY(!dlg.okButton()->isEnabled());
    QCOMPARE(dlg.actualLengthEdit()->text(), QString("50"));
    // Half the line and half the length give the old resolution: 100 / 0.000025.
    dlg.actualLengthEdit()->setText("25");
    QCOMPARE(dlg.resolutionEdit()->text(), QString("4000000.00"));
}

void TestCalibrationDialogs::twoDecimalPixelLength()
{
    KvCalibrationDlg dlg({}, false);
    dlg.onLengthChanged(100.004);
    dlg.unitCombo()->setCurrentIndex(KvCalibrationDlg::indexOfUnit(eUnitMetre));
    dlg.actualLengthEdit()->setText("1");
    // The calculation works with the length rounded to two decimals, so 100.004 counts as 100.00
    // and one metre gives exactly 100.
    QCOMPARE(dlg.resolution(), 100.0);
}

void TestCalibrationDialogs::finishReportsRecordOrCancel()
{
    KvCalibrationDlg dlg({ { "10X", 5.0, eUnitMicrometre } }, false);
    QSignalSpy spy(&dlg, &KvCalibrationDlg::calibrationComplete);
    dlg.onLengthChanged(200);
    dlg.magnificationCombo()->setEditText("10x"); // differs in case only: a new name
    dlg.unitCombo()->setCurrentIndex(KvCalibrationDlg::indexOfUnit(eUnitMicrometre));
    dlg.actualLengthEdit()->setText("50");
    dlg.onOk();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(spy.size(), 1);
    const Calibration made = spy.at(0).at(0).value<Calibration>();
    QCOMPARE(made.magnification, QString("10x"));
    QCOMPARE(made.resolution, 4e6);
    QCOMPARE(made.unit, eUnitMicrometre);

    KvCalibrationDlg cancelled({}, false);
    QSignalSpy none(&cancelled, &KvCalibrationDlg::calibrationComplete);
    // Cancelling also emits calibrationComplete, once, with a blank record: no name, resolution 1,
    // unit pixel. A receiver can tell it from a finished calibration by the empty name.
    cancelled.reject();
    QCOMPARE(none.size(), 1);
    const Calibration c = none.at(0).at(0).value<Calibration>();
    QVERIFY(c.magnification.isEmpty());
    QCOMPARE(c.resolution, 1.0);
    QCOMPARE(c.unit, eUnitPixel);
}

void TestCalibrationDialogs::applyReportsLastResolution()
{
    // The second constructor argument decides whether there is an Apply button; without it
    // applyButton() returns null, as checked at the end.
    KvCalibrationDlg dlg({}, true);
    QVERIFY(dlg.applyButton());
    QSignalSpy spy(&dlg, &KvCalibrationDlg::calibrationApply);
    // Applying before anything is measured reports 0, so a receiver has to cope with that value.
    dlg.applyButton()->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 0.0);
    dlg.onLengthChanged(254);
    dlg.unitCombo()->setCurrentIndex(KvCalibrationDlg::indexOfUnit(eUnitInch));
    dlg.actualLengthEdit()->setText("1");
    dlg.applyButton()->click();
    // 254 / 0.0254 is 10000, but 0.0254 has no exact binary form, hence the tolerance.
    QVERIFY(qAbs(spy.at(1).at(0).toDouble() - 10000.0) < 1e-6);
    // The dialog is not shown in this test, so it is the result of 0 that tells that Apply did not
    // finish it.
    QVERIFY(dlg.isVisible() || !dlg.result());
    KvCalibrationDlg noApply({}, false);
    QVERIFY(!noApply.applyButton());
}

void TestCalibrationDialogs::readDialogRemembersPickedEntry()
{
    KvReadCalibDlg dlg({ { "4X", 1234.5, eUnitMicrometre }, { "10X", 5000, eUnitMillimetre } }, 77.0);
    QCOMPARE(dlg.resolutionEdit()->text(), QString("77.00"));
    QVERIFY(dlg.resolutionEdit()->isEnabled());
    // Index 1 is the first stored record, "4X". While a stored record is chosen its resolution
    // cannot be edited.
    dlg.combo()->setCurrentIndex(1);
    QVERIFY(!dlg.resolutionEdit()->isEnabled());
    dlg.combo()->setCurrentIndex(KvReadCalibDlg::kCustomEntry);
    // Back on the custom entry, the field holds the resolution of the record just left, not the 77
    // it began with.
    QCOMPARE(dlg.resolutionEdit()->text(), QString("1234.50"));
    QVERIFY(dlg.resolutionEdit()->isEnabled());
    dlg.resolutionEdit()->setText("0");
    // Zero is accepted here and handed on unchanged.
    dlg.onAccept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.resolution(), 0.0);
}

QTEST_MAIN(TestCalibrationDialogs)
#include "tst_measurebarcalibration.moc"
