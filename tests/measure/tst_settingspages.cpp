/*
 * Checks three pieces of the settings: the list of label options, the dialog that edits one
 * calibration, and the panel that manages the list of calibrations. The tests call the handlers of
 * the panels directly and read the result back from their getters and tables. Handlers that open a
 * modal dialog are run through handleModalsDuring(), which answers each dialog with the function
 * given, mostly clickOk(), and returns how many it met. The text table has to be installed before
 * any of this, since clickOk() may recognise a button by its text.
 */
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "base/kvmessagebox.h"
#include "base/texttable.h"
#include "measure/kvcalibeditdlg.h"
#include "measure/kvcalibmanagerpanel.h"
#include "measure/kvoptionpanel.h"
#include "tests/support/modals.h"

namespace {
void clickOk(QDialog* dlg)
{
    // A button is taken by its object name or by its text, so both the application's own dialogs
    // and its message boxes can be answered.
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->objectName() == "ok" || b->text() == textById("ids_ok")) {
            b->click();
            return;
        }
    // A dialog without such a button is closed all the same; otherwise its event loop would never
    // return to the test.
    dlg->reject();
}

// The tests rely on the order: record 0 is the one edited and deleted, and record 1 supplies the
// name already in use.
QList<Calibration> sample()
{
    return { { "10X", 2000000.0, 2 }, { "40X", 8000000.0, 2 } };
}
} // namespace

class TestSettingsPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_texts = TextTable{ { "ids_layer0", "Visible" }, { "ids_lock", "Lock" }, { "ids_type", "Type" },
                             { "ids_name", "Name" },      { "ids_label", "Label" }, { "ids_ok", "OK" },
                             { "ids_cancel", "Cancel" },  { "ids_inputv", "Invalid value" },
                             { "ids_calibratedlgmagnificationexists", "%s exists" } };
        installTextTable(m_texts);
    }
    void cleanupTestCase() { releaseTextTable(); }

    void optionRowsToggleByClickAndFixedRowsStay()
    {
        KvOptionPanel panel;
        QListWidget* list = panel.list();
        QCOMPARE(list->count(), 19);
        QCOMPARE(panel.itemStates(), QList<bool>(QVector<bool>(19, true).toList()));
        panel.onItemClicked(list->item(3)); // name
        QCOMPARE(panel.itemStates()[3], false);
        panel.onItemClicked(list->item(3));
        QCOMPARE(panel.itemStates()[3], true);
        // A click on a fixed row leaves it on, whereas the same click on row 3 above turned that
        // one off.
        panel.onItemClicked(list->item(2)); // type: fixed
        QCOMPARE(panel.itemStates()[2], true);

        QList<bool> states = QVector<bool>(19, true).toList();
        states[18] = false;
        panel.setItemStates(states);
        QCOMPARE(panel.itemStates()[18], false);
        // Lists of 18 and of 20 entries don't match the 19 rows and are ignored as a whole, so the
        // states set before them remain.
        panel.setItemStates(QVector<bool>(18, false).toList());
        panel.setItemStates(QVector<bool>(20, false).toList());
        QCOMPARE(panel.itemStates(), states);
    }

    void editDialogRefusesBadInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("messages");
        // The record being edited is in the list itself, so its own name must not count as taken.
        QTest::newRow("own name kept") << "10X" << "2000000.00" << true << 0;
        QTest::newRow("another's name") << "40X" << "2000000" << false << 1;
        // Names are compared with regard to case: "40x" is free although "40X" exists.
        QTest::newRow("differs in case") << "40x" << "2000000" << true << 0;
        QTest::newRow("empty name") << "" << "2000000" << false << 1;
        QTest::newRow("not a number") << "10X" << "abc" << false << 1;
        QTest::newRow("zero") << "10X" << "0" << false << 1;
        QTest::newRow("negative") << "10X" << "-5" << false << 1;
        QTest::newRow("beyond a microscope") << "10X" << "1e300" << false << 1;
        QTest::newRow("full-width digits") << "10X" << QString::fromUtf8("１２３４５６") << true << 0;
    }
    void editDialogRefusesBadInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, resolution);
        QFETCH(bool, accepted);
        QFETCH(int, messages);
        const QList<Calibration> list = sample();
        KvCalibEditDlg dlg(list[0], list);
        dlg.magnificationCombo()->setEditText(name);
        dlg.resolutionEdit()->setText(resolution);
        // Each refusal shows one message and an accepted entry none; the count also catches a
        // second message for the same mistake.
        const int shown = kvtest::handleModalsDuring([&] { dlg.onAccept(); }, clickOk);
        QCOMPARE(shown, messages);
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
    }

    void managerEditsDeletesAndClears()
    {
        KvCalibManagerPanel panel;
        panel.setCalibrations(sample());
        QCOMPARE(panel.table()->rowCount(), 2);
        QCOMPARE(panel.table()->item(1, 1)->text(), QStringLiteral("8000000.00"));
        QVERIFY(!panel.editButton()->isEnabled());

        // The handler is called without a real click, so the current row has to be set by hand
        // first.
        panel.table()->setCurrentCell(0, 0);
        panel.onItemClicked(panel.table()->item(0, 0));
        QVERIFY(panel.editButton()->isEnabled());
        kvtest::handleModalsDuring([&] { panel.onEditBtnClicked(); },
                   [](QDialog* dlg) {
                       auto* edit = qobject_cast<KvCalibEditDlg*>(dlg);
                       QVERIFY(edit);
                       edit->magnificationCombo()->setEditText("20X");
                       edit->resolutionEdit()->setText("4000000");
                       edit->unitCombo()->setCurrentIndex(2);
                       clickOk(dlg);
                   });
        QCOMPARE(panel.calibrations()[0].magnification, QStringLiteral("20X"));
        QCOMPARE(panel.calibrations()[0].resolution, 4000000.0);
        // Entry 2 of the list stands for unit 3: here the units start at 1, without the pixels, so
        // the unit is the index plus one.
        QCOMPARE(panel.calibrations()[0].unit, 3);
        QCOMPARE(panel.table()->item(0, 0)->text(), QStringLiteral("20X"));

        // Cancel of the confirmation keeps the record.
        kvtest::handleModalsDuring([&] { panel.onDeleteBtnClicked(); }, [](QDialog* d) { d->reject(); });
        QCOMPARE(panel.calibrations().size(), 2);
        kvtest::handleModalsDuring([&] { panel.onDeleteBtnClicked(); }, clickOk);
        QCOMPARE(panel.calibrations().size(), 1);
        // The former record 1 has moved up to index 0.
        QCOMPARE(panel.calibrations()[0].magnification, QStringLiteral("40X"));

        kvtest::handleModalsDuring([&] { panel.onClearBtnClicked(); }, clickOk);
        QVERIFY(panel.calibrations().isEmpty());
        QCOMPARE(panel.table()->rowCount(), 0);
        QVERIFY(!panel.clearButton()->isEnabled());
        // Nothing left: Edit and Delete do nothing and ask nothing.
        QCOMPARE(kvtest::handleModalsDuring([&] { panel.onEditBtnClicked(); panel.onDeleteBtnClicked(); }, clickOk), 0);
    }

private:
    TextTable m_texts;
};

QTEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
