/*
 * Polls for the active modal dialog every 5 ms while an action blocks in the dialog's own event
 * loop. Both text-recording functions go through handleModalsDuring, which counts each dialog and
 * passes it to their callback.
 */
#include "modals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace kvtest {

namespace {
int g_modalsAnswered = 0;
}

int modalsAnswered()
{
    return g_modalsAnswered;
}

int handleModalsDuring(const std::function<void()>& action, const std::function<void(QDialog*)>& answer)
{
    int handed = 0;
    // Becomes null when the dialog is destroyed, so a new dialog at the same address is still
    // handed on.
    QPointer<QWidget> last;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || dlg == last)
            return;
        last = dlg;
        ++g_modalsAnswered;
        ++handed;
        answer(dlg);
    });
    poll.start();
    action();
    poll.stop();
    return handed;
}

QStringList closeModalsDuring(const std::function<void()>& action)
{
    return answerModalsDuring(action, QString());
}

QStringList answerModalsDuring(const std::function<void()>& action, const QString& buttonText)
{
    QStringList seen;
    handleModalsDuring(action, [&](QDialog* dlg) {
        QStringList texts;
        for (QLabel* l : dlg->findChildren<QLabel*>())
            texts << l->text();
        seen << texts.join(QLatin1Char('\n'));
        for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>()) {
            // An empty buttonText matches no button, not even one without text, so the dialog is
            // rejected.
            if (!buttonText.isEmpty() && b->text() == buttonText) {
                b->click();
                return;
            }
        }
        dlg->reject();
    });
    return seen;
}

} // namespace kvtest
