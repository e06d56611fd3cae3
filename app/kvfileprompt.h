#pragma once

#include <functional>

#include <QString>

class QWidget;

// The open-file question of the main window's image commands. The dialog
// can be replaced, so that the commands are driven without a user.
class KvFilePrompt
{
public:
    using OpenNameFn =
        std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>;

    // Asks for one existing file; empty when cancelled.
    static QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter);

    // An empty function restores the interactive dialog.
    static void setOpenNameAsker(OpenNameFn fn);
};
