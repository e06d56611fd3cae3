/*
 * Finds the tool, runs it to its end and turns each kind of failure into a message.
 */
#include "tests/support/toolcheck.h"

#include <QProcess>
#include <QStandardPaths>

#include "tests/support/kvtestwait.h"

namespace kvtest {

QString toolProblem(const QString& tool, const QStringList& args, QString* out)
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
    // Set before the verdict, so a failed run's output reaches the caller too; a missing or
    // unfinished tool leaves it untouched.
    if (out)
        *out = stdOut;
    // exitCode() means something only after a normal exit, so exitStatus() is tested first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !stdErr.isEmpty())
        return tool + QStringLiteral(" failed: ") + stdOut + stdErr;
    return QString();
}

} // namespace kvtest
