/*
 * Answers modal dialogs while a blocking action runs, and makes the test program's one-time
 * set-up. A 5 ms timer fires inside the event loop that a dialog runs, records the label texts and
 * clicks the wanted button or rejects the dialog. The total in g_answered is shared by all calls
 * and is not reset.
 */
#include "support_modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "tests/support/englishtexts.h"
#include "tests/support/simulatedsdk.h"

namespace kvtest {

namespace {
int g_answered = 0;
}

int modalsAnswered()
{
    return g_answered;
}

QStringList closeModalsDuring(const std::function<void()>& action)
{
    return answerModalsDuring(action, QString());
}

QStringList answerModalsDuring(const std::function<void()>& action, const QString& buttonText)
{
    QStringList seen;
    QPointer<QWidget> last;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A dialog that is still active at the next tick must not be answered twice. Being a
        // QPointer, last turns null when its dialog is deleted, so a new dialog at the same
        // address still counts.
        if (!dlg || dlg == last)
            return;
        last = dlg;
        ++g_answered;
        QStringList texts;
        for (QLabel* l : dlg->findChildren<QLabel*>())
            texts << l->text();
        seen << texts.join(QLatin1Char('\n'));
        for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>()) {
            if (!buttonText.isEmpty() && b->text() == buttonText) {
                b->click();
                return;
            }
        }
        dlg->reject();
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

void setUpProgram()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    installEnglishTexts();
    loadSimulatedSdk();
}

} // namespace kvtest
