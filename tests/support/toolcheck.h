#pragma once
// Runs a checking tool of a file format (exiv2, fitsverify) on a written
// file; anything it says on its error stream counts as a failure.
#include <QString>
#include <QStringList>

namespace kvtest {

// The tool's output when it failed or said anything on its error stream,
// else empty; *out gets its standard output.
QString toolProblem(const QString& tool, const QStringList& args, QString* out = nullptr);

} // namespace kvtest
