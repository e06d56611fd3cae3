#pragma once
// Modal dialogs a test's action opens, answered as a user would while the
// action runs (it returns only once they are closed).
#include <QDialog>
#include <QStringList>

#include <functional>

namespace kvtest {

// Runs action; each modal dialog it opens is handed to answer, which closes
// it, as soon as it is the active modal widget. Returns how many were
// handed.
int handleModalsDuring(const std::function<void()>& action, const std::function<void(QDialog*)>& answer);
// Runs action; every modal dialog it opens is closed at once (as if the user
// closed it) after its label texts were recorded. Returns the texts of each
// dialog, one entry per dialog in the order they appeared.
QStringList closeModalsDuring(const std::function<void()>& action);
// The same, but each dialog is answered with the button whose text is
// buttonText (closed as above when it has none).
QStringList answerModalsDuring(const std::function<void()>& action, const QString& buttonText);
// Modal dialogs answered so far by the functions above, over the whole
// program: an action waits for a dialog to have come and gone with it (a
// wait on activeModalWidget() would miss a dialog answered meanwhile).
int modalsAnswered();

// Runs action; each modal dialog of type D it opens gets edit applied and is
// then closed by accept (rejected if that left it open); any other modal
// dialog is rejected. Returns how many dialogs of type D were seen.
template <typename D>
int editDialogsDuring(const std::function<void()>& action, const std::function<void(D*)>& edit,
                      const std::function<void(D*)>& accept)
{
    int seen = 0;
    handleModalsDuring(action, [&](QDialog* dlg) {
        if (auto* d = qobject_cast<D*>(dlg)) {
            ++seen;
            edit(d);
            accept(d);
        }
        if (dlg->isVisible())
            dlg->reject();
    });
    return seen;
}

} // namespace kvtest
