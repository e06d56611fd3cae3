#pragma once

#include <QByteArray>
#include <QString>

// Puts a whole file in place, or nothing: the bytes go into a new file beside
// the target, which replaces the target only once every byte has reached the
// file system. Every file the program writes from memory (images, FITS, CSV,
// the settings file) goes through it. Needs no widget.
class WholeFileWriter
{
public:
    // Writes bytes as the whole content of the file at path. Empty when the
    // file is in place; otherwise the reason, never empty, and the file at
    // path (if any) is as it was and nothing new is left beside it.
    static QString write(const QString& path, const QByteArray& bytes);
};
