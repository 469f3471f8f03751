#pragma once
// Runs the real kelvora executable (and the sample generator) the way a shell would, for the
// tests of the command line: arguments in, exit status and both outputs back.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

struct ProgramRun {
    int exitCode = -1; // -1 when the program did not start or did not end in time
    QString out; // standard output
    QString err; // standard error
};

// Runs kelvora with Args in the folder WorkDir (at most 5 minutes).
ProgramRun RunKelvora(const QStringList& args, const QString& workDir);
// The same with the environment Env, and ChildSetup run in the child before kelvora starts
// (for limits such as RLIMIT_FSIZE).
ProgramRun RunKelvora(const QStringList& args, const QString& workDir,
    const QProcessEnvironment& env, const std::function<void()>& childSetup = {});
// Writes Count sample landscapes WIDTHxHEIGHT into Dir as foto-01.jpg, foto-02.jpg, ...;
// every second one upright. Returns their paths, or an empty list on failure.
QStringList WriteSamples(const QString& dir, int count, const QString& size);
