/*
 * Routes each question to a replacement function when one is set, and otherwise to a modal dialog.
 * The setters and the asking methods share the two functions through askFn and saveNameFn. The
 * save path also carries the filter entry, which goes in as the starting choice and comes back in
 * its full form once a name is accepted.
 */
#include "measure/kvviewprompt.h"

#include <QFileDialog>
#include <QScopedPointer>

#include "base/kvmessagebox.h"
#include "base/savefiletypes.h"

namespace {
// A static inside the function is built on first use, so a setter may run even during static
// initialisation elsewhere.
KvViewPrompt::AskFn& askFn()
{
    static KvViewPrompt::AskFn fn;
    return fn;
}

KvViewPrompt::SaveNameFn& saveNameFn()
{
    static KvViewPrompt::SaveNameFn fn;
    return fn;
}

// The entry of the dialog's filter list that it gives back as `given`: the
// name alone once the details are hidden.
QString fullEntry(const QStringList& entries, const QString& given)
{
    for (const QString& entry : entries) {
        // Given "PNG", the entry "PNG(*.png)" is cut at its bracket and matches; of entries with
        // equal names the first wins.
        if (entry == given || entry.section(QLatin1Char('('), 0, 0).trimmed() == given)
            return entry;
    }
    return given;
}

int interactiveAsk(QWidget* parent, const QString& text, int buttons, int defaultButton)
{
    KvMessageBox box(parent, text, buttons, defaultButton);
    return box.showModal();
}
} // namespace

int KvViewPrompt::ask(QWidget* parent, const QString& text, int buttons, int defaultButton)
{
    if (askFn())
        return askFn()(parent, text, buttons, defaultButton);
    return interactiveAsk(parent, text, buttons, defaultButton);
}

QString KvViewPrompt::saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                                   QString& selectedFilter)
{
    if (saveNameFn())
        return saveNameFn()(parent, folder, filter, selectedFilter);
    QScopedPointer<QFileDialog> dialog(createSaveDialog(parent, folder, filter, selectedFilter));
    // Cancelling leaves selectedFilter as it came in, and the scoped pointer deletes the dialog on
    // either way out.
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    selectedFilter = fullEntry(dialog->nameFilters(), dialog->selectedNameFilter());
    return dialog->selectedFiles().value(0);
}

QFileDialog* KvViewPrompt::createSaveDialog(QWidget* parent, const QString& folder, const QString& filter,
                                            const QString& selectedFilter)
{
    auto* dialog = new QFileDialog(parent, QString(), folder, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    if (!selectedFilter.isEmpty())
        dialog->selectNameFilter(selectedFilter);
    // The type chosen gives its suffix to a name typed without one.
    dialog->setDefaultSuffix(SaveFileTypes::suffixFor(dialog->selectedNameFilter()));
    // Without this the suffix would stay that of the type selected at the start. As the context
    // object, the dialog takes the connection with it when it is deleted.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog](const QString& entry) { dialog->setDefaultSuffix(SaveFileTypes::suffixFor(entry)); });
    return dialog;
}

void KvViewPrompt::setAsker(AskFn fn)
{
    askFn() = std::move(fn);
}

void KvViewPrompt::setSaveNameAsker(SaveNameFn fn)
{
    saveNameFn() = std::move(fn);
}
