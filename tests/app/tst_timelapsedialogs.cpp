/*
 * Drives the time-lapse dialog and the trigger option dialog through their own widgets and
 * compares what their getters answer. Each test slot makes a fresh dialog, so no dialog state
 * passes from one slot to the next; what they share is the text table, installed before the first
 * slot and released after the last. Settings go in through setters, changes are made on the
 * buttons, lists and boxes, and the trigger dialog's I/O settings are read back after onAccept().
 * A slot whose name ends in _data supplies the rows for the slot it is named after, which runs
 * once for each row.
 */
#include <QtTest>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

#include "app/kvautocapturedlg.h"
#include "base/kvsavepanel.h"
#include "app/kvtriggeroptiondlg.h"
#include "base/texttable.h"
#include "tests/support/kvtestwait.h"

namespace {
// The width a line edit lays its text out in: the frame's contents less the
// text margins and the two pixels the edit keeps on either side (a text
// that leaves no pixel spare scrolls).
int lineEditTextWidth(const QLineEdit* edit)
{
    // initFrom() fills in what every style option has, such as state, font metrics and direction.
    // The frame width belongs to QStyleOptionFrame and has to be set by hand, or the style would
    // deduct the wrong frame.
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
    const QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    // The 4 is the two pixels on either side and the 1 is the spare pixel: contents 200 wide
    // without text margins leave 195 for the text.
    return r.width() - edit->textMargins().left() - edit->textMargins().right() - 4 - 1;
}

// A path shown in a field of `width` pixels: whole and fitting, or shortened
// to fit with the whole path in the tooltip.
QString fitProblem(const QWidget* field, const QString& shown, const QString& whole, int width)
{
    // Measured in the field's own font, so the answer holds for the widget as it is drawn. An
    // empty result means no problem, which lets the caller print any other result as the reason
    // for a failure.
    const int used = field->fontMetrics().horizontalAdvance(shown);
    if (used > width)
        return QStringLiteral("\"%1\" takes %2 of %3 pixels").arg(shown).arg(used).arg(width);
    // A shortened text needs both the ellipsis (U+2026) and the whole path as tooltip. A text
    // shown whole passes without any tooltip.
    if (shown != whole && (field->toolTip() != whole || !shown.contains(QChar(0x2026))))
        return QStringLiteral("\"%1\" is cut without the whole \"%2\" in the tooltip").arg(shown, whole);
    return QString();
}
} // namespace

// The time-lapse dialog and the trigger option dialog.
class TestTimeLapseDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test slot and cleanupTestCase() once after the last,
    // so the texts are in place whenever a dialog is made.
    void initTestCase()
    {
        m_texts = TextTable{ { "ids_ioctrl", "I/O" }, { "ids_seqopt", "Sequence" }, { "ids_ioctrloc", "Opto" } };
        installTextTable(m_texts);
    }
    void cleanupTestCase() { releaseTextTable(); }

    void timeLapseDefaultsAndSwitches()
    {
        KvAutoCaptureDlg dlg;
        QCOMPARE(dlg.interval(), 5);
        QCOMPARE(dlg.count(), 10);
        dlg.everyFrameButton()->click();
        QVERIFY(!dlg.intervalBox()->isEnabled());
        // 0 stands for every frame; choosing the interval button again makes the box's number
        // count. The count below works alike and answers 0 while its check is off.
        QCOMPARE(dlg.interval(), 0);
        dlg.intervalButton()->click();
        QVERIFY(dlg.intervalBox()->isEnabled());
        dlg.intervalBox()->setValue(7);
        QCOMPARE(dlg.interval(), 7);
        dlg.countCheck()->setChecked(false);
        QVERIFY(!dlg.countBox()->isEnabled());
        QCOMPARE(dlg.count(), 0);
        QVERIFY(dlg.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dlg.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // At the dialog's own size each path it shows fits its field, or is
    // shortened with the whole path in the tooltip.
    void timeLapsePathsFitTheirFields_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("the user's pictures") << QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QTest::newRow("short") << "/data";
        // Six characters and twelve times eighteen make a folder of 222 characters, meant for the
        // shortening branch.
        QTest::newRow("deep") << "/data/" + QString("microscopy/session").repeated(12);
    }
    void timeLapsePathsFitTheirFields()
    {
        QFETCH(QString, folder);
        KvAutoCaptureDlg dlg;
        SaveSettings s;
        s.image.folder = folder;
        dlg.savePanel()->setSettings(s);
        dlg.show();
        // A field has its final width only once the dialog is laid out and on screen, so nothing
        // is measured before this.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg, kvtest::kWaitMs));
        const QLineEdit* edit = dlg.savePanel()->folderEdit();
        QString problem = fitProblem(edit, edit->text(), folder, lineEditTextWidth(edit));
        QVERIFY2(problem.isEmpty(), qPrintable("folder: " + problem));
        const QLabel* preview = dlg.savePanel()->previewLabel();
        const QString name = dlg.savePanel()->previewText();
        // previewText() gives the whole name even when the label shows a shortened one, which is
        // why the label is compared with it and not with itself.
        QCOMPARE(name, folder + "/0001.jpg");
        problem = fitProblem(preview, preview->text(), name, preview->contentsRect().width());
        QVERIFY2(problem.isEmpty(), qPrintable("preview: " + problem));
        // fitProblem() also accepts a text that was shortened without need; this catches that for
        // "/data", which has five characters.
        if (folder.size() < 20)
            QCOMPARE(preview->text(), name); // room to spare: shown whole
    }

    void lineSelectorRules()
    {
        KvTriggerOptionDlg dlg;
        IoControlSettings io;
        // Two different times, so that the number in the box tells which line's field it came
        // from.
        io.debouncerTimeIsolated = 300;
        io.debouncerTimeGpio0 = 700;
        dlg.setIoSettings(io);
        QCOMPARE(dlg.debouncerBox()->value(), 300);
        QVERIFY(!dlg.gpioModeList()->isEnabled());

        dlg.lineSelectorList()->setCurrentIndex(eIoLineGpio0);
        QVERIFY(dlg.gpioModeList()->isEnabled());
        QCOMPARE(dlg.formatLabel()->text(), QStringLiteral("TTL"));
        QCOMPARE(dlg.outputInverterList()->currentIndex(), 1);
        QCOMPARE(dlg.debouncerBox()->value(), 700);

        dlg.lineSelectorList()->setCurrentIndex(eIoLineIsolatedOutput);
        // The output line has no debouncer time: the box shows 0 and is disabled, and neither 300
        // nor 700 may remain in it.
        QCOMPARE(dlg.debouncerBox()->value(), 0);
        QVERIFY(dlg.outputModeList()->isEnabled());
        QVERIFY(!dlg.debouncerBox()->isEnabled());
        dlg.outputModeList()->setCurrentIndex(eOutputStrobe);
        QVERIFY(dlg.strobeDelayBox()->isEnabled() && dlg.strobeDurationBox()->isEnabled());
        QVERIFY(!dlg.userValueBox()->isEnabled());
        dlg.outputModeList()->setCurrentIndex(eOutputUser);
        QVERIFY(!dlg.strobeDelayBox()->isEnabled());
        QVERIFY(dlg.userValueBox()->isEnabled());
    }

    // Accepting writes the debouncer box into the field of the line shown,
    // and never into another line's field.
    void debouncerStaysWithItsLine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("isolated");
        QTest::addColumn<int>("gpio");
        QTest::newRow("line 0") << int(eIoLineIsolatedInput) << 500 << 700;
        QTest::newRow("line 1 writes neither") << int(eIoLineIsolatedOutput) << 300 << 700;
        QTest::newRow("line 2") << int(eIoLineGpio0) << 300 << 500;
    }
    void debouncerStaysWithItsLine()
    {
        QFETCH(int, line);
        QFETCH(int, isolated);
        QFETCH(int, gpio);
        KvTriggerOptionDlg dlg;
        IoControlSettings io;
        io.debouncerTimeIsolated = 300;
        io.debouncerTimeGpio0 = 700;
        dlg.setIoSettings(io);
        dlg.lineSelectorList()->setCurrentIndex(line);
        // On the output line the box is left at what the dialog shows there. Were that written on
        // accepting, one of the two stored times would be lost.
        if (line != eIoLineIsolatedOutput)
            dlg.debouncerBox()->setValue(500);
        dlg.onAccept();
        QCOMPARE(dlg.ioSettings().debouncerTimeIsolated, isolated);
        QCOMPARE(dlg.ioSettings().debouncerTimeGpio0, gpio);
        QCOMPARE(dlg.ioSettings().lineSelector, line);

        // Reloaded with the list still on the line, the box shows that
        // line's own field, so accepting again changes nothing.
        dlg.setIoSettings(dlg.ioSettings());
        const IoControlSettings before = dlg.ioSettings();
        dlg.onAccept();
        QCOMPARE(dlg.ioSettings().debouncerTimeIsolated, before.debouncerTimeIsolated);
        QCOMPARE(dlg.ioSettings().debouncerTimeGpio0, before.debouncerTimeGpio0);
    }

    // What the boxes show is what the dialog applies: a stored value outside
    // a box's range is shown at its nearest limit and taken as shown.
    void appliesWhatItShows_data()
    {
        QTest::addColumn<int>("field"); // index of the int field in the record
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("user value above") << 12 << 150 << 99;
        QTest::newRow("user value below") << 12 << -4 << 0;
        QTest::newRow("counter never chosen") << 14 << 0 << 1;
        QTest::newRow("counter above") << 14 << 5000 << 1023;
        QTest::newRow("trigger delay above") << 7 << 20000000 << 15000000;
        QTest::newRow("strobe delay below") << 10 << -1 << 0;
        QTest::newRow("strobe duration above") << 11 << INT_MAX << 15000000;
        QTest::newRow("isolated debouncer above") << 5 << 30000 << 20000;
        // A value within the range has to come through unchanged, so the limits alter nothing they
        // need not.
        QTest::newRow("inside") << 7 << 1234 << 1234;
    }
    void appliesWhatItShows()
    {
        QFETCH(int, field);
        QFETCH(int, stored);
        QFETCH(int, shown);
        KvTriggerOptionDlg dlg;
        // Ties a member of the settings record to the box that edits it, so that one test body
        // serves all six fields. The boxes belong to the dialog, so the map is made after it.
        struct Field
        {
            int IoControlSettings::*member;
            QSpinBox* box;
        };
        const QMap<int, Field> fields{ { 5, { &IoControlSettings::debouncerTimeIsolated, dlg.debouncerBox() } },
                                       { 7, { &IoControlSettings::triggerDelay, dlg.triggerDelayBox() } },
                                       { 10, { &IoControlSettings::strobeDelayTime, dlg.strobeDelayBox() } },
                                       { 11, { &IoControlSettings::strobeDuration, dlg.strobeDurationBox() } },
                                       { 12, { &IoControlSettings::userValue, dlg.userValueBox() } },
                                       { 14, { &IoControlSettings::counterValue, dlg.counterValueBox() } } };
        // value() would answer a missing key with null pointers, which the lines below would then
        // use.
        QVERIFY(fields.contains(field));
        const Field f = fields.value(field);
        IoControlSettings io;
        // A marker in a field this test never edits: it must survive loading and accepting.
        io.reserved = 42;
        io.*f.member = stored;
        dlg.setIoSettings(io);
        // With 150 stored as the user value the box shows 99, and accepting below must yield 99,
        // not the 150 that was loaded.
        QCOMPARE(f.box->value(), shown);
        dlg.onAccept(); // the box untouched
        QCOMPARE(dlg.ioSettings().*f.member, shown);
        QCOMPARE(dlg.ioSettings().reserved, 42);

        // A box the user changes takes the new value.
        dlg.setIoSettings(io);
        // One above the minimum is inside the range. The record loaded again just before still
        // holds the stored value, so the change has to win over it.
        f.box->setValue(f.box->minimum() + 1);
        dlg.onAccept();
        QCOMPARE(dlg.ioSettings().*f.member, f.box->minimum() + 1);
        // Typing past a box's range is refused by the box.
        QTest::keyClick(dlg.counterValueBox(), Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A has selected the old number, so these digits replace it instead of being added to
        // it.
        QTest::keyClicks(dlg.counterValueBox(), "5000");
        QVERIFY(dlg.counterValueBox()->value() <= 1023);
    }

    void showModeAndIoPage()
    {
        KvTriggerOptionDlg dlg;
        QVERIFY(!dlg.savePanel()->isEnabled());
        dlg.modeButtons()->button(eTriggerShowFiles)->click();
        QCOMPARE(dlg.showMode(), eTriggerShowFiles);
        QVERIFY(dlg.savePanel()->isEnabled());
        // Setting the mode from code has to move the button and the save panel just as a click
        // does.
        dlg.setShowMode(eTriggerShowPages);
        QVERIFY(dlg.modeButtons()->button(eTriggerShowPages)->isChecked());
        QVERIFY(!dlg.savePanel()->isEnabled());

        QCOMPARE(dlg.tabs()->count(), 2);
        dlg.setIoPageVisible(false);
        // The second call checks that hiding a hidden page does nothing: one tab must remain, not
        // none.
        dlg.setIoPageVisible(false);
        QCOMPARE(dlg.tabs()->count(), 1);
        dlg.setIoPageVisible(true);
        QCOMPARE(dlg.tabs()->count(), 2);
        // The page comes back in second place, under the title that initTestCase() put in the text
        // table.
        QCOMPARE(dlg.tabs()->tabText(1), QStringLiteral("I/O"));

        // The spy records only what is emitted after it is made, so it comes before the click.
        QSignalSpy reset(&dlg, &KvTriggerOptionDlg::counterReset);
        dlg.resetButton()->click();
        QCOMPARE(reset.count(), 1);
    }

private:
    TextTable m_texts;
};

// Supplies main() with the application object that widgets need. The moc file is included because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTimeLapseDialogs)
#include "tst_timelapsedialogs.moc"
