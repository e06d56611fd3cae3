/*
 * Sends the open-file question to one process-wide replaceable function, or to Qt's dialog while
 * none is set.
 */
#include "app/kvfileprompt.h"

#include <QFileDialog>

namespace {
KvFilePrompt::OpenNameFn& openNameFn()
{
    // Built on first call, so static initialization order cannot matter.
    static KvFilePrompt::OpenNameFn fn;
    return fn;
}
} // namespace

QString KvFilePrompt::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter)
{
    if (openNameFn())
        return openNameFn()(parent, caption, folder, filter);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

void KvFilePrompt::setOpenNameAsker(OpenNameFn fn)
{
    openNameFn() = std::move(fn);
}
