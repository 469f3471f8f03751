// Writes sample photographs of the project's own making (landscapes drawn from a seed) as JPEG
// files, for the demo print, the tests and the benchmarks.
//   kelvora_samples DIR COUNT [WIDTHxHEIGHT] [--detailed]    e.g. kelvora_samples /tmp/s 8
//   3000x2000 kelvora_samples --zone-plate FILE.png WIDTHxHEIGHT
// Every second picture is upright (the sizes exchanged), so the layout has pictures to turn.
// --detailed adds what a sharp camera photo holds and a print must not turn into moiré: film
// grain, a woven fabric, thin hair-like lines, small lettering. The zone plate has rings from
// nothing up to the picture's own Nyquist limit at its corners.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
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

// Fine detail over a landscape, as a sharp camera photo shows it.
void AddDetail(QImage& img, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const int width = img.width(), height = img.height();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Hair: long thin curves, one to two pixels wide.
    for (int k = 0; k < 400; ++k) {
        QPainterPath hair;
        double x = width * u(rng), y = height * 0.5 * u(rng);
        hair.moveTo(x, y);
        hair.cubicTo(x + 80 * u(rng), y + 120, x - 60 * u(rng), y + 240, x + 40 * u(rng),
            y + 300 + 200 * u(rng));
        p.setPen(QPen(QColor::fromHsvF(0.08, 0.5, 0.2 + 0.6 * u(rng)), 1 + u(rng)));
        p.drawPath(hair);
    }
    // Lettering on a sign.
    p.fillRect(
        QRectF(width * 0.6, height * 0.1, width * 0.3, height * 0.12), QColor(240, 240, 230));
    QFont font;
    font.setPixelSize(std::max(6, height / 120));
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(width * 0.61, height * 0.11, width * 0.28, height * 0.1), Qt::TextWordWrap,
        QStringLiteral("Bahnhofstraße 12 · Öffnungszeiten Mo–Fr 8–18 Uhr · Sa 9–13 Uhr · "
                       "Zimmer frei · Kaffee & Kuchen · Fahrradverleih · Wanderkarten"));
    p.end();
    // Fabric across the lower left quarter (threads two to three pixels apart) and grain
    // everywhere.
    std::normal_distribution<double> grain(0, 6);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double add = grain(rng);
            if (x < width / 2 && y > height * 3 / 4)
                add += 40 * std::sin(x * 2.6) * std::sin(y * 2.2);
            const QRgb c = row[x];
            const auto clamp = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
            row[x] = qRgb(clamp(qRed(c) + add), clamp(qGreen(c) + add), clamp(qBlue(c) + add));
        }
    }
}

// A zone plate: grey rings whose frequency grows with the distance from the middle, reaching
// half a cycle per pixel at the corners.
QImage ZonePlate(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    const double cx = width / 2.0, cy = height / 2.0;
    const double k = M_PI / (2 * std::hypot(cx, cy)); // phase k r^2: frequency k r / pi
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const int v = int(std::lround(127.5 + 127.5 * std::cos(k * r2)));
            row[x] = qRgb(v, v, v);
        }
    }
    return img;
}
} // namespace

int main(int argc, char** argv)
{
    // Drawing pictures needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--zone-plate") {
        const QStringList size = QString::fromLatin1(argv[3]).split('x');
        const int w = size.value(0).toInt(), h = size.value(1).toInt();
        if (size.size() != 2 || w < 2 || h < 2
            || !ZonePlate(w, h).save(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "kelvora_samples: cannot write the zone plate\n");
            return 1;
        }
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr,
            "usage: kelvora_samples DIR COUNT [WIDTHxHEIGHT] [--detailed]\n"
            "       kelvora_samples --zone-plate FILE.png WIDTHxHEIGHT\n");
        return 2;
    }
    const bool detailed = QByteArray(argv[argc - 1]) == "--detailed";
    if (detailed)
        --argc;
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
        QImage img = Landscape(upright ? h : w, upright ? w : h, 1000 + k);
        if (detailed)
            AddDetail(img, 2000 + k);
        const QString path
            = QDir(dir).filePath(QStringLiteral("foto-%1.jpg").arg(k + 1, 2, 10, QLatin1Char('0')));
        if (!img.save(path, "JPEG", 88)) {
            std::fprintf(stderr, "kelvora_samples: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
