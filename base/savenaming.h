#pragma once

#include <QDateTime>
#include <QString>

#include "base/savesettings.h"

// The file-naming rules behind the save panels, free of widgets.
class SaveNaming
{
public:
    // The stamp of a file name: the date rules the date and time in their
    // formats, the counter rule the counter as at least four digits, any
    // other rule nothing.
    static QString stamp(eNamingRule namingRule, const QDateTime& now, int counter);
    // The path appended to the base folder: "", "/yyMMdd" or "/yy/MM/dd".
    static QString subFolderPath(eSubFolderRule subFolderRule, const QDate& today);
    // ".jpg", ".png", ".tif", ".fits" for images; ".mp4" or ".ser" for videos.
    static QString extension(SaveSettings::Kind kind, int fileType);
    // The base folder of a kind (the user's pictures or movies folder when
    // none is set) followed by its sub-folder path.
    static QString folderPath(const SaveKindSettings& s, SaveSettings::Kind kind, const QDate& today);
    // The prefix with every character that no file name may hold (path
    // separators, control characters and : * ? " < > |) replaced by "_", so a
    // name made with it stays inside the chosen folder.
    static QString safePrefix(const QString& prefix);
    // base + extension, or base + "(n)" + extension with the smallest n >= 1
    // that names no existing file.
    static QString uniqueName(const QString& base, const QString& ext);

    // The name the next save of a kind writes when the counter stands at
    // `counter` (the counter rule takes counter + 1, an existing file makes
    // the save add "(n)"): what the preview shows. The folder is not created
    // and the counter not changed.
    static QString previewName(const SaveKindSettings& s, SaveSettings::Kind kind, const QDateTime& now,
                               int counter = 0);

    // The full path of the next file of a kind: creates the folder with every
    // missing level and returns an empty string when that fails (the counter
    // is then left alone); the counter rule first increases the counter.
    static QString makeFileName(const SaveKindSettings& s, SaveSettings::Kind kind, int& counter,
                                const QDateTime& now);

private:
    // The unique name in `folder` with the kind's prefix, the stamp of its
    // rule (the counter rule shows `number`) and its extension.
    static QString nameIn(const QString& folder, const SaveKindSettings& s, SaveSettings::Kind kind, int number,
                          const QDateTime& now);
};
