// What colour management costs: loading 50 photos of 4000 x 3000 pixels into the catalogue
// (thumbnails, one thread per core) as sRGB and as Adobe RGB (1998) with an embedded profile,
// and printing 16 of them 8 to an A4 sheet at 300 dpi into a PDF by Kelvora's batch print, sRGB
// without a printer profile against Adobe RGB through a printer profile. Medians of RUNS runs
// (3 unless given as the first argument), wall time; the ratios are what the figures are for.
// The photos and the printer profile are made once into the folder given as the second argument
// (default: colour-pictures beside the executable).
//   bench_colourprofiles [RUNS] [FOLDER]
#include "benchphotos.h"
#include "core/catalogue/catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <lcms2.h>
#include <vector>

namespace
{

constexpr int kLoaded = 50;
constexpr int kPrinted = 16;

QByteArray Saved(cmsHPROFILE p)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

QByteArray RgbProfile(
    double rx, double ry, double gx, double gy, double bx, double by, double gamma, bool printer)
{
    const cmsCIExyY white { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries { { rx, ry, 1 }, { gx, gy, 1 }, { bx, by, 1 } };
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (printer)
        cmsSetDeviceClass(p, cmsSigOutputClass);
    return Saved(p);
}

// Jpeg with Icc in one APP2 "ICC_PROFILE" marker right after SOI.
QByteArray WithIcc(const QByteArray& jpeg, const QByteArray& icc)
{
    const int length = 2 + 14 + int(icc.size());
    return jpeg.left(2) + QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xff)
        + QByteArray("ICC_PROFILE\0", 12) + char(1) + char(1) + icc + jpeg.mid(2);
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double LoadMs(const QStringList& files)
{
    QElapsedTimer t;
    t.start();
    Catalogue catalogue;
    if (catalogue.Load(files).Added != files.size())
        qFatal("not every photo was loaded");
    return double(t.nsecsElapsed()) / 1e6;
}

double PrintMs(const QString& kelvora, const QStringList& args, const QString& pdf)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(kelvora,
        QStringList {
            "--print", "--format", "100x70", "--margins", "auto", "--dpi", "300", "--output", pdf }
            + args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("the print failed: %s", p.readAllStandardError().constData());
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString folder = argc > 2
        ? QString::fromLocal8Bit(argv[2])
        : QDir(QCoreApplication::applicationDirPath()).filePath("colour-pictures");
    QDir().mkpath(folder);
    const QDir dir(folder);
    const QByteArray adobe = RgbProfile(0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 563.0 / 256, false);
    const QString printerProfile = dir.filePath("drucker.icc");
    Write(printerProfile, RgbProfile(0.56, 0.33, 0.33, 0.52, 0.18, 0.14, 1.8, true));
    QStringList srgb, adobeRgb;
    for (int i = 0; i < kLoaded; ++i) {
        const QString plain = dir.filePath(QStringLiteral("srgb%1.jpg").arg(i, 2, 10, QChar('0')));
        const QString tagged
            = dir.filePath(QStringLiteral("adobe%1.jpg").arg(i, 2, 10, QChar('0')));
        if (!QFileInfo::exists(plain) || !QFileInfo::exists(tagged)) {
            QImageWriter writer(plain, "jpeg");
            writer.setQuality(90);
            if (!writer.write(BenchPhoto(i % 2 ? 3000 : 4000, i % 2 ? 4000 : 3000, quint32(i))))
                qFatal("cannot write %s", qPrintable(plain));
            QFile f(plain);
            f.open(QIODevice::ReadOnly);
            Write(tagged, WithIcc(f.readAll(), adobe));
        }
        srgb << plain;
        adobeRgb << tagged;
    }

    std::vector<double> loadSrgb, loadAdobe, printSrgb, printAdobe;
    const QString kelvora = QStringLiteral(KELVORA_EXECUTABLE);
    const QString pdf = dir.filePath("druck.pdf");
    for (int r = 0; r < runs; ++r) {
        loadSrgb.push_back(LoadMs(srgb) / kLoaded);
        loadAdobe.push_back(LoadMs(adobeRgb) / kLoaded);
        printSrgb.push_back(PrintMs(kelvora, srgb.mid(0, kPrinted), pdf));
        printAdobe.push_back(PrintMs(kelvora,
            QStringList { "--printer-profile", printerProfile } + adobeRgb.mid(0, kPrinted), pdf));
    }
    const double ls = Median(loadSrgb), la = Median(loadAdobe);
    const double ps = Median(printSrgb), pa = Median(printAdobe);
    std::printf("load, per photo (%d photos, medians of %d):\n", kLoaded, runs);
    std::printf("  sRGB                              %8.1f ms\n", ls);
    std::printf(
        "  Adobe RGB with profile            %8.1f ms   %+.1f %%\n", la, 100 * (la / ls - 1));
    std::printf("print, %d photos 8-up at 300 dpi into a PDF (medians of %d):\n", kPrinted, runs);
    std::printf("  sRGB, no printer profile          %8.0f ms\n", ps);
    std::printf(
        "  Adobe RGB, printer profile        %8.0f ms   %+.1f %%\n", pa, 100 * (pa / ps - 1));
    return 0;
}
