// The gray wedge printed into a PDF by the PDF file printer (A4, 600 dpi device) at 300, 600 and
// 1200 dpi output: making the bitmap, the document and the file, opening the printer included.
// Beside it GraphicsMagick writes a grey ramp PDF of the same pixel size
// (gm convert -size HxW gradient:black-white -rotate -90), the yardstick for the time.
//
// KELVORA_BENCH_WEDGE_MEMORY=DPI instead prints one wedge at DPI and reports how far the
// process's peak memory grew, as a multiple of the wedge's bitmap (W x H x 3 bytes).
#include "core/colour/colorcorrection.h"
#include "core/print/graywedgeprint.h"
#include "core/print/printergeometry.h"
#include "ui/printer/qtprinterdevice.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace
{
QTemporaryDir& WorkDir()
{
    static QTemporaryDir dir;
    return dir;
}

ColorCorrection Identity()
{
    ColorCorrection c;
    ResetColorCorrection(c);
    return c;
}

// One wedge as "Graukeil drucken" prints it with the PDF file printer chosen.
bool PrintWedge(const QString& pdf, int dpi, GrayWedgeGeometry* size = nullptr)
{
    QtPrinterDevice device;
    device.SelectPdfFile(pdf);
    PageGeometry page;
    ReadPrinterGeometry(device, page);
    if (size)
        *size = ComputeGrayWedgeGeometry(page, dpi, 1);
    return PrintGrayWedge(device, page, dpi, 1, Identity()).Printed;
}

void BM_GrayWedgePdf(benchmark::State& state)
{
    const int dpi = int(state.range(0));
    const QString pdf = WorkDir().filePath(QStringLiteral("wedge.pdf"));
    GrayWedgeGeometry w;
    for (auto _ : state)
        if (!PrintWedge(pdf, dpi, &w)) {
            state.SkipWithError("the wedge was not printed");
            break;
        }
    state.counters["W"] = double(w.Width);
    state.counters["H"] = double(w.Height);
    state.counters["pdf_kB"] = double(QFile(pdf).size()) / 1024;
}
BENCHMARK(BM_GrayWedgePdf)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_GraphicsMagickRampPdf(benchmark::State& state)
{
    const int dpi = int(state.range(0));
    const QString gm = QStandardPaths::findExecutable(QStringLiteral("gm"));
    if (gm.isEmpty()) {
        state.SkipWithError("gm (graphicsmagick) is not installed");
        return;
    }
    GrayWedgeGeometry w;
    PrintWedge(WorkDir().filePath(QStringLiteral("size.pdf")), dpi, &w);
    const QString pdf = WorkDir().filePath(QStringLiteral("gm.pdf"));
    // The ramp runs down a W pixel high picture; turned, it is the wedge's W x H.
    const QStringList args = { QStringLiteral("convert"), QStringLiteral("-size"),
        QStringLiteral("%1x%2").arg(w.Height).arg(w.Width), QStringLiteral("gradient:black-white"),
        QStringLiteral("-rotate"), QStringLiteral("-90"), pdf };
    for (auto _ : state)
        if (QProcess::execute(gm, args) != 0) {
            state.SkipWithError("gm convert failed");
            break;
        }
    state.counters["W"] = double(w.Width);
    state.counters["H"] = double(w.Height);
    state.counters["pdf_kB"] = double(QFile(pdf).size()) / 1024;
}
BENCHMARK(BM_GraphicsMagickRampPdf)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

// The process's peak resident memory so far, in kB (VmHWM).
long PeakKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int MeasureMemory(int dpi)
{
    const QString pdf = WorkDir().filePath(QStringLiteral("memory.pdf"));
    PrintWedge(pdf, 30); // the printer, the PDF engine and the fonts set up
    const long before = PeakKB();
    GrayWedgeGeometry w;
    if (!PrintWedge(pdf, dpi, &w)) {
        std::fprintf(stderr, "the wedge was not printed\n");
        return 1;
    }
    const long after = PeakKB();
    const double bitmapKB = double(w.Width) * double(w.Height) * 3 / 1024;
    std::printf("%d dpi: bitmap %lld x %lld = %.1f MB, peak grew by %.1f MB = %.2f x bitmap\n", dpi,
        w.Width, w.Height, bitmapKB / 1024, double(after - before) / 1024,
        double(after - before) / bitmapKB);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("KELVORA_BENCH_WEDGE_MEMORY"))
        return MeasureMemory(qEnvironmentVariableIntValue("KELVORA_BENCH_WEDGE_MEMORY"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
