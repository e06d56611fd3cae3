#include "measure/kvviewprompt.h"

#include <QFileDialog>

#include "app/kvmessagebox.h"

namespace {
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
                                   const QString& selectedFilter)
{
    if (saveNameFn())
        return saveNameFn()(parent, folder, filter, selectedFilter);
    QString selected = selectedFilter;
    return QFileDialog::getSaveFileName(parent, QString(), folder, filter, &selected,
                                        QFileDialog::HideNameFilterDetails);
}

void KvViewPrompt::setAsker(AskFn fn)
{
    askFn() = std::move(fn);
}

void KvViewPrompt::setSaveNameAsker(SaveNameFn fn)
{
    saveNameFn() = std::move(fn);
}
