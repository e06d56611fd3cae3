#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include "measure/shapeinfo.h"

// The CSV table of the results list: a header of translated captions and one
// line per visible shape. Fields are quoted as RFC 4180 says when they hold
// the separator, a quote or a line break; numbers always use "." and two
// decimals whatever the locale.
namespace CsvExport {

// Type and name captions followed by the measured-value names; translated
// or as the plain words the settings keys use.
QStringList csvHeaderCaptions(bool translated);
// One value: two decimals, empty when the value does not apply (negative).
QString csvNumberText(double value);
// One point as "(x,y)" (quoted, since it holds the separator).
QString csvPointText(const QPointF& point);
// Whether a shape type carries start and end points (the centre is always
// carried).
bool hasEndPoints(int type);
// A field as written: quoted when it holds ",", "\"", CR or LF.
QString quoteField(const QString& field);
// The 13 fields of one row joined by ",".
QString csvRowText(const ShapeInfo& row);
// The whole table: header and the visible rows, each line ending in "\n".
QString csvDocument(const QList<ShapeInfo>& rows);
// The file type of the export's save dialog: "CSV (*.csv)".
QString fileDialogFilter();
// Writes the table as UTF-8 with a byte-order mark. Nothing appears under
// the name unless the whole file was written; on failure the reason is in
// *error.
bool writeCsvFile(const QString& path, const QString& text, QString* error);

} // namespace CsvExport
