#include "core/pictures/epsreader.h"

#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <sys/resource.h>

namespace
{

QString Ghostscript()
{
    return QStandardPaths::findExecutable(QStringLiteral("gs"));
}

quint32 UInt32Le(const QByteArray& d, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// The PostScript part: all of a plain EPS, the marked section of a DOS EPS.
QByteArray PostScriptOf(const QByteArray& data)
{
    if (!data.startsWith("\xc5\xd0\xd3\xc6"))
        return data;
    if (data.size() < 12)
        return {};
    const quint32 offset = UInt32Le(data, 4), length = UInt32Le(data, 8);
    if (offset > quint32(data.size()) || length > quint32(data.size()) - offset)
        return {};
    return data.mid(offset, length);
}

// Dots per inch that draw Box at least MinSize (all of it at 300 dpi when MinSize is invalid),
// lowered until the picture stays within kMaxPicturePixels.
double ResolutionFor(QSizeF box, QSize minSize)
{
    double dpi = kEpsFullDpi;
    if (minSize.isValid())
        dpi = std::min(dpi,
            std::ceil(std::max(
                minSize.width() * 72.0 / box.width(), minSize.height() * 72.0 / box.height())));
    const double pixelsPerDot2 = box.width() * box.height() / (72.0 * 72.0);
    const double largest = std::floor(std::sqrt(double(kMaxPicturePixels) / pixelsPerDot2));
    // Ghostscript cannot set up its halftone screen at 1 dpi ("rangecheck in setscreen").
    return std::max(2.0, std::min(dpi, largest));
}

struct ChildResult {
    bool started = false, timedOut = false;
    int exitCode = -1;
    QByteArray output, errors;
};

ChildResult RunGhostscript(const QByteArray& postscript, double dpi, qint64 pixels)
{
    ChildResult r;
    // Safe mode still lets Ghostscript write into its temporary folder: that is an empty one of
    // its own, removed afterwards, and its working folder too.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return r;
    QProcess gs;
    QProcessEnvironment env; // nothing of ours: GS_OPTIONS could switch the safe mode off
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("TMPDIR"), scratch.path());
    env.insert(QStringLiteral("TEMP"), scratch.path());
    gs.setProcessEnvironment(env);
    gs.setWorkingDirectory(scratch.path());
    // A bitmap of three bytes per pixel and Ghostscript's own needs.
    const rlim_t addressSpace = rlim_t(512) * 1024 * 1024 + rlim_t(pixels) * 4;
    gs.setChildProcessModifier([addressSpace] {
        const rlimit as { addressSpace, addressSpace };
        ::setrlimit(RLIMIT_AS, &as);
        // Only a backstop: the wall clock below ends it first, so the message says why. At the
        // same limit a child with a whole core to itself died of its processor limit first.
        const rlimit cpu { kEpsSeconds + 2, kEpsSeconds + 3 };
        ::setrlimit(RLIMIT_CPU, &cpu);
        const rlimit core { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &core);
    });
    const QStringList args { QStringLiteral("-q"), QStringLiteral("-dSAFER"),
        QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"),
        QStringLiteral("-dLastPage=1"), QStringLiteral("-dTextAlphaBits=4"),
        QStringLiteral("-dGraphicsAlphaBits=4"), QStringLiteral("-sDEVICE=ppmraw"),
        QStringLiteral("-r%1").arg(dpi, 0, 'f', 0), QStringLiteral("-sOutputFile=-"),
        QStringLiteral("-") };
    gs.start(Ghostscript(), args);
    if (!gs.waitForStarted(kEpsSeconds * 1000))
        return r;
    r.started = true;
    gs.write(postscript);
    gs.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    const qint64 outputLimit = pixels * 3 + 4096;
    while (gs.state() != QProcess::NotRunning) {
        const qint64 left = kEpsSeconds * 1000 - clock.elapsed();
        if (left <= 0 || r.output.size() > outputLimit) {
            r.timedOut = left <= 0;
            gs.kill();
            gs.waitForFinished(1000);
            r.exitCode = -1;
            return r;
        }
        gs.waitForReadyRead(int(std::min<qint64>(left, 200)));
        r.output += gs.readAllStandardOutput();
    }
    r.output += gs.readAllStandardOutput();
    r.errors = gs.readAllStandardError();
    r.exitCode = gs.exitStatus() == QProcess::NormalExit ? gs.exitCode() : -1;
    return r;
}

} // namespace

bool EpsReaderAvailable()
{
    static const bool found = !Ghostscript().isEmpty();
    return found;
}

QSizeF EpsBoundingBox(const QByteArray& data)
{
    const QByteArray ps = PostScriptOf(data).left(65536);
    // The exact box where the file gives one; Ghostscript crops to the same.
    static const QRegularExpression box(
        QStringLiteral("^%%(HiRes)?BoundingBox:[ \\t]*(-?[0-9.]+)[ \\t]+(-?[0-9.]+)[ \\t]+"
                       "(-?[0-9.]+)[ \\t]+(-?[0-9.]+)"),
        QRegularExpression::MultilineOption);
    // Lines may end in CR alone (classic Mac files), where '^' would not find them.
    const QString text = QString::fromLatin1(ps).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QRegularExpressionMatch m;
    for (QRegularExpressionMatchIterator it = box.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch next = it.next();
        if (!m.hasMatch() || !next.captured(1).isEmpty())
            m = next;
    }
    if (!m.hasMatch())
        return {};
    const double width = m.captured(4).toDouble() - m.captured(2).toDouble();
    const double height = m.captured(5).toDouble() - m.captured(3).toDouble();
    if (!(width > 0 && height > 0 && width < 1e6 && height < 1e6))
        return {};
    return QSizeF(width, height);
}

QSize EpsFullSize(QSizeF box)
{
    if (box.isEmpty())
        return {};
    const double full = ResolutionFor(box, QSize());
    return QSize(qRound(box.width() * full / 72.0), qRound(box.height() * full / 72.0));
}

ReaderOutcome ReadEps(const QByteArray& data, QSize minSize)
{
    const QByteArray postscript = PostScriptOf(data);
    if (postscript.isEmpty())
        return FailedOutcome(QStringLiteral("EPS: der PostScript-Teil fehlt"));
    const QSizeF box = EpsBoundingBox(data);
    if (box.isEmpty())
        return FailedOutcome(QStringLiteral("EPS: keine gültige BoundingBox"));
    if (!EpsReaderAvailable())
        return FailedOutcome(QStringLiteral("EPS: Ghostscript (gs) ist nicht installiert"));
    const double dpi = ResolutionFor(box, minSize);
    const qint64 pixels = qint64(std::ceil(box.width() * dpi / 72.0 + 1))
        * qint64(std::ceil(box.height() * dpi / 72.0 + 1));
    if (pixels > kMaxPicturePixels)
        return TooLargeOutcome(QSize(int(std::min(box.width() * dpi / 72.0, 2e9)),
            int(std::min(box.height() * dpi / 72.0, 2e9))));
    const ChildResult child = RunGhostscript(postscript, dpi, pixels);
    if (!child.started)
        return FailedOutcome(QStringLiteral("EPS: Ghostscript startet nicht"));
    if (child.timedOut)
        return FailedOutcome(
            QStringLiteral("EPS: Ghostscript hat nach %1 s nicht geendet").arg(kEpsSeconds));
    QImage image;
    if (child.exitCode == 0)
        image.loadFromData(child.output, "PPM");
    if (image.isNull()) {
        const QString why = QString::fromLocal8Bit(child.errors).simplified().left(200);
        return FailedOutcome(QStringLiteral("EPS: Ghostscript: %1")
                                 .arg(why.isEmpty() ? QStringLiteral("kein Bild") : why));
    }
    ReaderOutcome r = LoadedOutcome(image);
    if (minSize.isValid()) // the size a full read would have
        r.fullSize = EpsFullSize(box);
    return r;
}
