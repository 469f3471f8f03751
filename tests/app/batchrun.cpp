#include "batchrun.h"

#include <QDir>
#include <QProcess>

namespace
{
ProgramRun Run(const QString& program, const QStringList& args, const QString& workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    // The program's debug log goes to the test's folder, not into the home folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), workDir + QStringLiteral("/.cache"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun run;
    if (!p.waitForStarted(30000))
        return run;
    p.closeWriteChannel();
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitStatus() == QProcess::NormalExit)
        run.exitCode = p.exitCode();
    return run;
}
} // namespace

ProgramRun RunKelvora(const QStringList& args, const QString& workDir)
{
    return Run(QStringLiteral(KELVORA_EXE), args, workDir);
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
    for (int k = 1; k <= count; ++k)
        files << QDir(dir).filePath(QStringLiteral("foto-%1.jpg").arg(k, 2, 10, QLatin1Char('0')));
    return files;
}
