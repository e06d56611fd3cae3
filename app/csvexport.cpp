/*
 * Turns the shape list into CSV text and writes it to a file. csvDocument() makes the header and
 * calls csvRowText() for each visible shape, which formats numbers and points and quotes them
 * where needed. Header and rows are matched by position alone, so a column has to be added, moved
 * or removed in both. writeCsvFile() takes the finished text and knows nothing of shapes.
 */
#include "app/csvexport.h"

#include "base/measurenames.h"
#include "base/shapenames.h"
#include "base/texttable.h"
#include "base/valuetext.h"
#include "base/wholefilewriter.h"
#include "measure/measuretypes.h"

namespace CsvExport {

QStringList csvHeaderCaptions(bool translated)
{
    QStringList captions;
    if (translated)
        captions << textById("ids_type") << textById("ids_name");
    else
        captions << QStringLiteral("Type") << QStringLiteral("Name");
    captions << measureValueNames(translated);
    return captions;
}

// Written as a negated test so that NaN gives an empty field as well.
QString csvNumberText(double value)
{
    if (!(value >= 0))
        return QString();
    return measuredValueText(value);
}

QString csvPointText(const QPointF& point)
{
    return quoteField(QStringLiteral("(%1,%2)").arg(measuredValueText(point.x()), measuredValueText(point.y())));
}

bool hasEndPoints(int type)
{
    switch (type) {
    case eShapeRect:
    case eShapeHLine:
    case eShapeVLine:
    case eShapeArbLine:
    case eShapeArrow:
        return true;
    default:
        return false;
    }
}

// Inner quotes are doubled: 5" lens becomes "5"" lens", while a plain word comes back unchanged.
QString quoteField(const QString& field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"'))
        && !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r')))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Values that do not apply still yield an empty field, so the later ones keep their column.
QString csvRowText(const ShapeInfo& row)
{
    const bool ends = hasEndPoints(row.type);
    QStringList fields;
    fields << quoteField(shapeGroupName(row.type)) << quoteField(row.name) << quoteField(row.text)
           << csvPointText(row.center) << (ends ? csvPointText(row.start) : QString())
           << (ends ? csvPointText(row.end) : QString()) << csvNumberText(row.diameter)
           << csvNumberText(row.perimeter) << csvNumberText(row.area) << csvNumberText(row.length)
           << csvNumberText(row.angle) << csvNumberText(row.distance) << csvNumberText(row.width);
    return fields.join(QLatin1Char(','));
}

QString csvDocument(const QList<ShapeInfo>& rows)
{
    QStringList header = csvHeaderCaptions(true);
    // Index 2 is the first measured-value name, right after the type and name captions.
    header.removeAt(2); // the label caption: the file has no label column
    for (QString& caption : header)
        caption = quoteField(caption);
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const ShapeInfo& row : rows)
        if (row.visible)
            text += csvRowText(row) + QLatin1Char('\n');
    return text;
}

QString fileDialogFilter()
{
    return QStringLiteral("CSV (*.csv)");
}

// An empty reason means success, so *error is cleared then; `error` may be null. The byte-order
// mark helps spreadsheet programs recognise UTF-8.
bool writeCsvFile(const QString& path, const QString& text, QString* error)
{
    const QString reason = WholeFileWriter::write(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    if (error)
        *error = reason;
    return reason.isEmpty();
}

} // namespace CsvExport
