/*
 * Starts a program as a child process, waits for it within fixed limits and returns its exit code
 * and outputs. The public functions differ in program, environment and child setup and share Run
 * for the rest.
 */
#include "batchrun.h"

#include <QDir>
#include <QProcess>

namespace
{
ProgramRun Run(const QString& program, const QStringList& args, const QString& workDir,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
    const std::function<void()>& childSetup = {})
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    // The program's debug log goes to the test's folder, not into the home folder.
    QProcessEnvironment childEnv = env;
    // An environment that names its own cache folder keeps it.
    if (!childEnv.contains(QStringLiteral("XDG_CACHE_HOME")))
        childEnv.insert(QStringLiteral("XDG_CACHE_HOME"), workDir + QStringLiteral("/.cache"));
    p.setProcessEnvironment(childEnv);
    if (childSetup)
        p.setChildProcessModifier(childSetup);
    p.start(program, args);
    ProgramRun run;
    if (!p.waitForStarted(30000))
        return run;
    // A child that reads standard input gets its end at once instead of waiting for it.
    p.closeWriteChannel();
    if (!p.waitForFinished(300000)) {
        p.kill();
        // Collects the killed process; the result keeps exit code -1 and empty outputs.
        p.waitForFinished();
        return run;
    }
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    // A child ended by a signal keeps -1, but its outputs are returned.
    if (p.exitStatus() == QProcess::NormalExit)
        run.exitCode = p.exitCode();
    return run;
}
} // namespace

ProgramRun RunKelvora(const QStringList& args, const QString& workDir)
{
    return Run(QStringLiteral(KELVORA_EXE), args, workDir);
}

ProgramRun RunKelvora(const QStringList& args, const QString& workDir,
    const QProcessEnvironment& env, const std::function<void()>& childSetup)
{
    return Run(QStringLiteral(KELVORA_EXE), args, workDir, env, childSetup);
}

QStringList WriteSamples(const QString& dir, int count, const QString& size)
{
    if (!QDir().mkpath(dir))
        return {};
    const ProgramRun run
        = Run(QStringLiteral(KELVORA_SAMPLES_EXE), { dir, QString::number(count), size }, dir);
    if (run.exitCode != 0)
        return {};
    QStringList files;
    // The names are computed, not read from the folder: k = 1 gives foto-01.jpg, k = 10
    // foto-10.jpg.
    for (int k = 1; k <= count; ++k)
        files << QDir(dir).filePath(QStringLiteral("foto-%1.jpg").arg(k, 2, 10, QLatin1Char('0')));
    return files;
}
