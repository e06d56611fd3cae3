#pragma once

#include <QString>

// The image types of the page save dialog's "Files of type" box, and the
// name a dialog answer is saved under. Free of widgets.
class SaveFileTypes
{
public:
    // One entry of the box: its name and the suffix it gives a file name.
    struct Type
    {
        const char* name;
        const char* suffix;
    };

    // PNG, JPEG, TIFF, FITS, in the order of the box.
    static int count();
    static Type at(int index);
    // The index of JPEG, the entry chosen at first.
    static int defaultIndex();

    // The dialog's filter: one entry per type, then allFiles + " (*.*)".
    // Every type's entry lists the suffixes of all types, its own first, so
    // that the folder shows every file a page can be saved as and a dialog
    // that swaps a typed suffix for the chosen type's takes that type's.
    static QString filter(const QString& allFiles);
    // The entry of type index as the filter holds it.
    static QString entry(int index);

    // The suffix (without the dot) that a filter entry gives a name without
    // one: its type's; the all-files entry and any other text give JPEG's.
    static QString suffixFor(const QString& filterEntry);

    // True when the text after the last "." of the path's file name is one of
    // the image suffixes the program opens or saves: png, jpg, jpeg, tif,
    // tiff, fits or bmp, in any letter case.
    static bool hasKnownSuffix(const QString& path);

    // True when the text after the last "." of the path's file name names a
    // format the image writer can write (QImageWriter's formats: "webp",
    // "ppm", ... where the library has them) or is fits, in any letter case.
    static bool hasWritableSuffix(const QString& path);

    // The path a save dialog's answer is saved under: as it stands when it
    // has a known or a writable suffix (or is empty), so that "scan.webp"
    // is written as WebP whatever type is chosen; else with the suffix of
    // the chosen filter entry appended ("result" -> "result.jpg", "scan.v2"
    // -> "scan.v2.jpg", "result." -> "result.jpg").
    static QString completeName(const QString& path, const QString& filterEntry);
};
