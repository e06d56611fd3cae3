#pragma once

#include <QStringList>
#include <functional>

#include "tests/support/kvtestwait.h"

namespace kvtest {

// Runs action; every modal dialog it opens is closed at once (as if the user
// closed it) after its label texts were recorded. Returns the texts of each
// dialog, one entry per dialog in the order they appeared.
QStringList closeModalsDuring(const std::function<void()>& action);
// The same, but each dialog is answered with the button whose text is
// buttonText (closed as above when it has none).
QStringList answerModalsDuring(const std::function<void()>& action, const QString& buttonText);
// Modal dialogs answered so far by the two functions above, over the whole
// program: an action waits for a dialog to have come and gone with it (a
// wait on activeModalWidget() would miss a dialog answered meanwhile).
int modalsAnswered();

// Settings, languages and SDK libraries of a test program, set up once.
void setUpProgram();

} // namespace kvtest
