#pragma once
// Runs a checking tool of a file format (exiv2, fitsverify) on a written
// file; anything it says on its error stream counts as a failure.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "tests/kvtestwait.h"

namespace kvtest {

// The tool's output when it failed or said anything on its error stream,
// else empty; *out gets its standard output.
inline QString toolProblem(const QString& tool, const QStringList& args, QString* out = nullptr)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return tool + QStringLiteral(" is not installed (tools/packages.txt lists it)");
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(kWaitMs))
        return tool + QStringLiteral(" did not finish");
    const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
    if (out)
        *out = stdOut;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !stdErr.isEmpty())
        return tool + QStringLiteral(" failed: ") + stdOut + stdErr;
    return QString();
}

} // namespace kvtest
