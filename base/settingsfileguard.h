#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The settings store turns a value written "@Variant(...)" into data of
// whatever kind its bytes name, before the program sees it. The program
// stores only colours that way; another kind, in a damaged or foreign file,
// can make the store itself fail (a list of four thousand million entries)
// or read a whole image. Such values are taken out of the file before the
// store reads it.
class SettingsFileGuard
{
public:
    // What the cleaning of a file came to.
    struct Cleaning
    {
        // The values taken out, as removeForeignValues gives them.
        QStringList removed;
        // The file's content without them (the file's own when none).
        QByteArray content;
        // Why the file could not be rewritten without them (empty when it
        // could, or needed not be), and whether that was for want of room
        // (a full disk, a quota).
        QString error;
        bool noRoom = false;
    };
    // Takes them out as removeForeignValues does, and tells all of it.
    static Cleaning clean(const QString& path);

    // Takes every such value out of the file at `path` (its line goes, the
    // rest stays as it was) and gives them as "key=value", the key written
    // as the file writes it ("Default_Property\4\DefaultColor"), for the
    // notice of what was ignored. A file without any is not touched. When
    // the file cannot be rewritten (a full disk, a read-only file), it stays
    // byte for byte, the values are given all the same and *error is why;
    // the store must then not read the file itself (clean() gives what it
    // may read). *error is empty otherwise.
    static QStringList removeForeignValues(const QString& path, QString* error = nullptr);
};
