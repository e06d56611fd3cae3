#pragma once

#include <functional>

#include <QString>

class QFileDialog;
class QWidget;

// The questions the pages and the tab widget put to the user: the message
// box (eMsgBtn flags in and out) and the save-file dialog. Each can be
// replaced, so that the pages are driven without a user (tests, scripting).
class KvViewPrompt
{
public:
    using AskFn = std::function<int(QWidget* parent, const QString& text, int buttons, int defaultButton)>;
    // selectedFilter: the filter entry chosen at first; set to the one the
    // answer was given with.
    using SaveNameFn = std::function<QString(QWidget* parent, const QString& folder, const QString& filter,
                                             QString& selectedFilter)>;

    // Shows the program's message box; returns the clicked eMsgBtn flag,
    // MSG_CANCEL when it was closed without a button.
    static int ask(QWidget* parent, const QString& text, int buttons, int defaultButton);
    // Asks for a file name to save under; empty when cancelled. selectedFilter
    // goes in as the entry chosen at first and comes back as the entry chosen
    // when the name was given.
    static QString saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                                QString& selectedFilter);

    // The interactive save dialog saveFileName shows (owned by the caller):
    // a name typed without a suffix gets the chosen type's before the
    // dialog asks whether to replace an existing file.
    static QFileDialog* createSaveDialog(QWidget* parent, const QString& folder, const QString& filter,
                                         const QString& selectedFilter);

    // An empty function restores the interactive default.
    static void setAsker(AskFn fn);
    static void setSaveNameAsker(SaveNameFn fn);
};
