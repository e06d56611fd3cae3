#pragma once

#include <QString>
#include <QStringList>

// Vocabulary of the measurement list. The untranslated words are also the
// suffixes of the "MeasureState_" settings keys, so both forms always have
// the same length and order.

// The 12 measured-value columns.
QStringList measureValueNames(bool translated);
// The 19 columns of the results table in display order.
QStringList measureListColumns(bool translated);
// Editor kind of a results-table column from its translated caption:
// 0 visibility, 1 lock, 2 label, 3 line width, 4 line colour, 5 line style,
// 6 plain text, 7 text, 8 number, 9 point.
int propertyColumnIndex(const QString& caption);
