/*
 * Tests a modal question box whose buttons are picked by a bit mask: which buttons appear and in
 * what order, which one Return presses, and what the modal call gives back. The captions come from
 * a text table that is installed before the first test and released after the last. The layout
 * test just shows the box, while the result tests queue an action and then enter the modal loop,
 * which that action has to end. A box that ends without a button gives 0x40, the same value as the
 * Cancel button.
 */
#include <QtTest>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "base/kvmessagebox.h"
#include "base/kvmessagebutton.h"
#include "base/texttable.h"
#include "tests/support/kvtestwait.h"

namespace {
// The buttons of a shown box, left to right.
QList<KvMessageButton*> buttonsLeftToRight(KvMessageBox& box)
{
    // The child list follows the object tree, which need not match the places on screen, hence the
    // sort by x. Positions mean something once the layout has run, so the box has to be shown
    // before this is called.
    QList<KvMessageButton*> list = box.findChildren<KvMessageButton*>();
    std::sort(list.begin(), list.end(),
              [](KvMessageButton* a, KvMessageButton* b) { return a->geometry().x() < b->geometry().x(); });
    return list;
}

QList<int> flagsOf(const QList<KvMessageButton*>& list)
{
    QList<int> flags;
    for (auto* b : list)
        flags << b->flag();
    return flags;
}

// Runs `act` on the box once its modal loop is running.
void whenShown(KvMessageBox& box, std::function<void()> act)
{
    // Must be queued before `showModal()`, which blocks the caller; the zero timer then fires from
    // inside the modal loop. The box is also the timer's context object, so nothing fires after it
    // is destroyed.
    QTimer::singleShot(0, &box, [&box, act] {
        QTRY_VERIFY_WITH_TIMEOUT(box.isVisible(), kvtest::kWaitMs);
        act();
    });
}
} // namespace

class TestKvMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_texts = TextTable{ { "ids_yes", "Yes" }, { "ids_no", "No" }, { "IDD_PROMTSAVE.yes", "Yes to All" },
                             { "IDD_PROMTSAVE.no", "No to All" }, { "IDD_SFT.con", "Keep" }, { "IDD_SFT.res", "Other" },
                             { "ids_cancel", "Cancel" }, { "ids_ok", "OK" } };
        // The table is used in place, not copied, so it is a member that outlives each box.
        installTextTable(m_texts);
    }
    void cleanupTestCase() { releaseTextTable(); }

    void buttonOrder_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QStringList>("captions");
        // 0x4F is 0x40 + 0x08 + 0x04 + 0x02 + 0x01, so five buttons. Their order does not follow
        // the bit values: 0x02 stands before 0x01, and 0x08 before 0x04.
        QTest::newRow("save prompt") << 0x4F << QList<int>{ 0x02, 0x01, 0x08, 0x04, 0x40 }
                                     << QStringList{ "Yes", "No", "Yes to All", "No to All", "Cancel" };
        // The full order; the smaller masks keep it and leave out the bits they lack. 0x20 comes
        // last, even after 0x80.
        QTest::newRow("all eight") << 0xFF << QList<int>{ 0x02, 0x01, 0x08, 0x04, 0x10, 0x40, 0x80, 0x20 }
                                   << QStringList{ "Yes", "No", "Yes to All", "No to All", "Keep", "Cancel", "OK", "Other" };
        QTest::newRow("file type prompt") << 0x70 << QList<int>{ 0x10, 0x40, 0x20 } << QStringList{ "Keep", "Cancel", "Other" };
        QTest::newRow("ok cancel") << 0xC0 << QList<int>{ 0x40, 0x80 } << QStringList{ "Cancel", "OK" };
        QTest::newRow("none") << 0 << QList<int>{} << QStringList{};
    }
    void buttonOrder()
    {
        QFETCH(int, buttons);
        QFETCH(QList<int>, order);
        QFETCH(QStringList, captions);
        // Some masks, such as 0xC0, do not hold the default flag 0x02; order and captions must not
        // depend on it.
        KvMessageBox box(nullptr, "Question?", buttons, 0x02);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box, kvtest::kWaitMs));
        const auto list = buttonsLeftToRight(box);
        QCOMPARE(flagsOf(list), order);
        QStringList shown;
        for (auto* b : list)
            shown << b->text();
        QCOMPARE(shown, captions);
        for (auto* b : list)
            QVERIFY(b->width() >= 80);
        // `last()` needs a filled list, and the mask 0 gives no buttons. The 40 pixels leave room
        // for the margin.
        if (!list.isEmpty()) // the buttons sit at the right end
            QVERIFY(list.last()->geometry().right() > box.width() - 40);
    }

    void defaultButton_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("def");
        QTest::addColumn<int>("expected"); // flag of the default button, 0 none
        QTest::newRow("yes of save prompt") << 0x4F << 0x02 << 0x02;
        QTest::newRow("ok") << 0xC0 << 0x80 << 0x80;
        // 0x03 is 0x02 + 0x01, so no button carries 0x80 and `found` stays 0.
        QTest::newRow("default not shown") << 0x03 << 0x80 << 0;
        QTest::newRow("keep") << 0x70 << 0x10 << 0x10;
    }
    void defaultButton()
    {
        QFETCH(int, buttons);
        QFETCH(int, def);
        QFETCH(int, expected);
        KvMessageBox box(nullptr, "Question?", buttons, def);
        int found = 0;
        for (auto* b : box.findChildren<KvMessageButton*>()) {
            // Push buttons in a dialog are auto-default unless told otherwise, so the others are
            // checked to be off as well.
            QCOMPARE(b->autoDefault(), b->flag() == def);
            if (b->autoDefault())
                found = b->flag();
        }
        QCOMPARE(found, expected);

        // Return clicks the default button; with none it clicks nothing.
        whenShown(box, [&box] {
            QTest::keyClick(&box, Qt::Key_Return);
            // If Return pressed nothing the box is still open, and Escape has to end the loop or
            // `showModal()` would not return.
            if (box.isVisible())
                QTest::keyClick(&box, Qt::Key_Escape);
        });
        // With no default button the Escape above decides, so 0 turns into 0x40.
        QCOMPARE(box.showModal(), expected ? expected : 0x40);
    }

    void clickReturnsFlag_data()
    {
        QTest::addColumn<int>("flag");
        for (int f : { 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80 })
            QTest::newRow(QByteArray::number(f, 16).constData()) << f;
    }
    void clickReturnsFlag()
    {
        QFETCH(int, flag);
        // 0xFF shows the buttons for all eight flags, so each row finds the one it clicks. The
        // default 0x80 must not win over the clicked button.
        KvMessageBox box(nullptr, "Question?", 0xFF, 0x80);
        whenShown(box, [&box, flag] {
            for (auto* b : box.findChildren<KvMessageButton*>())
                if (b->flag() == flag)
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        QCOMPARE(box.showModal(), flag);
    }

    void closedWithoutButtonIsCancel()
    {
        {
            // The mask has no 0x40 button, yet Escape still gives 0x40: the result does not depend
            // on Cancel being shown.
            KvMessageBox box(nullptr, "Escape", 0x80, 0x80);
            whenShown(box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
            QCOMPARE(box.showModal(), 0x40);
        }
        {
            KvMessageBox box(nullptr, "Closed", 0x03, 0x80);
            whenShown(box, [&box] { box.close(); });
            QCOMPARE(box.showModal(), 0x40);
        }
        {
            KvMessageBox box(nullptr, "No buttons", 0, 0);
            whenShown(box, [&box] { box.reject(); });
            QCOMPARE(box.showModal(), 0x40);
        }
    }

    void titleTextAndFixedSize()
    {
        // 1000 characters, far wider than the 320 pixels of the label, so the text has to wrap.
        const QString longText = QString("word ").repeated(200);
        KvMessageBox box(nullptr, longText, 0x80, 0x80);
        QCOMPARE(box.windowTitle(), QString("SirevoLITE"));
        QVERIFY(!(box.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(!(box.windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what keeps the user from resizing the box.
        QCOMPARE(box.minimumSize(), box.maximumSize());
        auto* label = box.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), longText);
        QVERIFY(label->wordWrap());
        QVERIFY(label->minimumWidth() == 320);
        QVERIFY(box.width() < 1000); // wrapped, not one long line
        QVERIFY(box.height() > 60);
    }

    void percentInTextIsShownAsIs()
    {
        // `%1` would be replaced by `QString::arg` and `%s` by a printf format, so the text must
        // pass through neither.
        KvMessageBox box(nullptr, "100% %1 %s done", 0x80, 0x80);
        QCOMPARE(box.findChild<QLabel*>()->text(), QString("100% %1 %s done"));
    }

private:
    TextTable m_texts;
};

QTEST_MAIN(TestKvMessageBox)
#include "tst_kvmessagebox.moc"
