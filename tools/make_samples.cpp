// Writes sample photographs of the project's own making (landscapes drawn from a seed) as JPEG
// files, for the demo print, the tests and the benchmarks.
//   kelvora_samples DIR COUNT [WIDTHxHEIGHT]    e.g. kelvora_samples /tmp/s 8 3000x2000
// Every second picture is upright (the sizes exchanged), so the layout has pictures to turn.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <random>

namespace
{
QImage Landscape(int width, int height, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double hue = u(rng);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsvF(0.55 + 0.1 * hue, 0.7, 0.75));
    sky.setColorAt(0.6, QColor::fromHsvF(0.08 + 0.05 * hue, 0.45, 1.0));
    p.fillRect(img.rect(), sky);
    QRadialGradient sun(width * (0.2 + 0.6 * u(rng)), height * 0.3, height * 0.12);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    p.fillRect(img.rect(), sun);
    for (int layer = 0; layer < 4; ++layer) {
        QPainterPath hills;
        const double base = height * (0.45 + 0.13 * layer);
        hills.moveTo(0, height);
        const int steps = 24;
        for (int k = 0; k <= steps; ++k)
            hills.lineTo(width * k / double(steps), base - height * 0.12 * u(rng));
        hills.lineTo(width, height);
        p.fillPath(hills,
            QColor::fromHsvF(
                0.25 + 0.12 * hue + 0.03 * layer, 0.5 + 0.1 * layer, 0.55 - 0.11 * layer));
    }
    p.end();
    return img;
}
} // namespace

int main(int argc, char** argv)
{
    // Drawing pictures needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: kelvora_samples DIR COUNT [WIDTHxHEIGHT]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLatin1(argv[2]).toInt();
    int w = 3000, h = 2000;
    if (argc > 3) {
        const QStringList size = QString::fromLatin1(argv[3]).split('x');
        if (size.size() == 2) {
            w = size[0].toInt();
            h = size[1].toInt();
        }
    }
    if (count < 1 || w < 1 || h < 1 || !QDir().mkpath(dir)) {
        std::fprintf(stderr, "kelvora_samples: bad arguments\n");
        return 2;
    }
    for (int k = 0; k < count; ++k) {
        const bool upright = k % 2 == 1;
        const QImage img = Landscape(upright ? h : w, upright ? w : h, 1000 + k);
        const QString path
            = QDir(dir).filePath(QStringLiteral("foto-%1.jpg").arg(k + 1, 2, 10, QLatin1Char('0')));
        if (!img.save(path, "JPEG", 88)) {
            std::fprintf(stderr, "kelvora_samples: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
