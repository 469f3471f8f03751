/*
 * Starts poppler's command-line programs and parses their printed text or loads the PNG files they
 * leave behind. The PDF functions go through RunTool, whose null string means failure and whose
 * empty string means success without output. The two that load a PNG check for null before reading
 * the file, while the parsers let a failed run match nothing. BoundsOfColor starts no program and
 * measures a picture already in memory.
 */
#include "support/pdftools.h"

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished also returns false when the program could not be started, not just when the
    // time runs out. A crash is ruled out before the exit code is looked at.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << program << args.join(QLatin1Char(' '))
                             << "failed:" << p.errorString() << p.readAllStandardError();
        return QString();
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    return out.isNull() ? QStringLiteral("") : out; // success, even when it printed nothing
}

int PdfPageCount(const QString& pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(RunTool(QStringLiteral("pdfinfo"), { pdf }));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF PdfPageSizePt(const QString& pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                       .match(RunTool(QStringLiteral("pdfinfo"), { pdf }));
    // "Page size: 595.28 x 841.89 pts" gives QSizeF(595.28, 841.89); a failed run or other text
    // gives an invalid size.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QList<PdfImageInfo> PdfImages(const QString& pdf)
{
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    QList<PdfImageInfo> images;
    const QStringList lines = RunTool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf })
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first two lines are the column heads and the rule under them. A failed run gives an
    // empty list, and mid(2) of that is empty too.
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 9)
            continue;
        PdfImageInfo info;
        info.page = f[0].toInt();
        info.width = f[3].toInt();
        info.height = f[4].toInt();
        info.color = f[5];
        info.bitsPerComponent = f[7].toInt();
        info.encoding = f[8];
        images.append(info);
    }
    return images;
}

QImage ExtractFirstPdfImage(const QString& pdf, const QString& workDir)
{
    const QString root = QDir(workDir).filePath(QStringLiteral("extracted"));
    if (RunTool(QStringLiteral("pdfimages"), { QStringLiteral("-png"), pdf, root }).isNull())
        return QImage();
    // pdfimages numbers its files from 000 behind the given root.
    return QImage(root + QStringLiteral("-000.png"));
}

QImage RenderPdfPage(const QString& pdf, int dpi, const QRect& crop, const QString& workDir)
{
    const QString root = QDir(workDir).filePath(QStringLiteral("rendered"));
    const QStringList args = { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
        QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-x"),
        QString::number(crop.x()), QStringLiteral("-y"), QString::number(crop.y()),
        QStringLiteral("-W"), QString::number(crop.width()), QStringLiteral("-H"),
        QString::number(crop.height()), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
        root };
    if (RunTool(QStringLiteral("pdftoppm"), args).isNull())
        return QImage();
    // With -singlefile the name carries no page number.
    return QImage(root + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QRect BoundsOfColor(const QImage& image, const QColor& color, int tolerance)
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel: matches at (2,3)
    // and (5,4) end as QRect(2, 3, 4, 2).
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance
                && std::abs(c.green() - color.green()) <= tolerance
                && std::abs(c.blue() - color.blue()) <= tolerance)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}
