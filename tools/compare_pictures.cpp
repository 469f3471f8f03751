// Compares two pictures of the same size as the quality benchmarks need it: PSNR over the three
// colour channels, SSIM on the brightness (Gaussian window of sigma 1.5, the usual constants for
// 8-bit values), and the mean difference in levels.
//   kelvora_compare A.png B.png      prints "PSNR SSIM MEAN", e.g. "41.23 0.9712 0.84"
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Gives one value per pixel, row after row without gaps, so pixel (x, r) sits at r * width + x.
// The pixels are read as QRgb, so the picture must already be in a 32-bit format. The weights add
// up to 1: a grey of 100 stays 100.
std::vector<double> Brightness(const QImage& img)
{
    std::vector<double> y(std::size_t(img.width()) * std::size_t(img.height()));
    for (int r = 0; r < img.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(img.constScanLine(r));
        for (int x = 0; x < img.width(); ++x)
            y[std::size_t(r) * std::size_t(img.width()) + std::size_t(x)]
                = 0.299 * qRed(p[x]) + 0.587 * qGreen(p[x]) + 0.114 * qBlue(p[x]);
    }
    return y;
}

// Values blurred by a Gaussian of sigma 1.5 (radius 5), the edge repeated beyond the picture.
std::vector<double> Blur(const std::vector<double>& v, int w, int h)
{
    double k[6], sum = 0;
    // Only half of the symmetric kernel is stored. Each weight but the middle one serves both
    // sides and so counts twice in the sum; after the division the 11 weights add up to 1 and a
    // flat area keeps its value.
    for (int i = 0; i <= 5; ++i)
        sum += (i ? 2 : 1) * (k[i] = std::exp(-i * i / (2 * 1.5 * 1.5)));
    for (double& x : k)
        x /= sum;
    std::vector<double> across(v.size()), out(v.size());
    // Clamps an index to 0..n-1: with n = 100, -3 becomes 0 and 102 becomes 99.
    const auto at = [](int i, int n) { return i < 0 ? 0 : i >= n ? n - 1 : i; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int d = -5; d <= 5; ++d)
                s += k[std::abs(d)] * v[std::size_t(y) * w + at(x + d, w)];
            across[std::size_t(y) * w + x] = s;
        }
    // The second pass works down the columns of the finished first pass, which takes 11 + 11
    // products per pixel instead of 121.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int d = -5; d <= 5; ++d)
                s += k[std::abs(d)] * across[std::size_t(at(y + d, h)) * w + x];
            out[std::size_t(y) * w + x] = s;
        }
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // QGuiApplication has already taken Qt's own options, such as -platform, out of argc.
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvora_compare A.png B.png\n");
        return 2;
    }
    const QImage a = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    // The loops below use one index for both pictures, so equal sizes are required.
    if (a.isNull() || b.isNull() || a.size() != b.size()) {
        std::fprintf(stderr, "kelvora_compare: cannot read both pictures, or their sizes differ\n");
        return 1;
    }
    const int w = a.width(), h = a.height();
    double squares = 0, differences = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < w; ++x)
            for (const int shift : { 16, 8, 0 }) { // red, green, blue
                // QRgb is unsigned; without the casts 10 - 12 would wrap around.
                const double d = int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff);
                squares += d * d;
                differences += std::abs(d);
            }
    }
    const double n = 3.0 * w * h;
    const double mse = squares / n;
    // Equal pictures would divide by zero and get 99 instead. An error of one level everywhere
    // gives 48.13.
    const double psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
    const std::vector<double> ya = Brightness(a), yb = Brightness(b);
    std::vector<double> aa(ya.size()), bb(ya.size()), ab(ya.size());
    for (std::size_t i = 0; i < ya.size(); ++i) {
        aa[i] = ya[i] * ya[i];
        bb[i] = yb[i] * yb[i];
        ab[i] = ya[i] * yb[i];
    }
    const auto ma = Blur(ya, w, h), mb = Blur(yb, w, h);
    const auto saa = Blur(aa, w, h), sbb = Blur(bb, w, h), sab = Blur(ab, w, h);
    const double c1 = std::pow(0.01 * 255, 2), c2 = std::pow(0.03 * 255, 2);
    double ssim = 0;
    for (std::size_t i = 0; i < ya.size(); ++i) {
        // Variance is the mean of squares minus the squared mean: for equal parts of 100 and 110,
        // 11050 - 105 * 105 = 25.
        const double va = saa[i] - ma[i] * ma[i], vb = sbb[i] - mb[i] * mb[i];
        const double cov = sab[i] - ma[i] * mb[i];
        // c1 and c2 keep black, flat areas from becoming 0 / 0; equal pixels there give 1.
        ssim += (2 * ma[i] * mb[i] + c1) * (2 * cov + c2)
            / ((ma[i] * ma[i] + mb[i] * mb[i] + c1) * (va + vb + c2));
    }
    std::printf("%.2f %.4f %.2f\n", psnr, ssim / double(ya.size()), differences / n);
    return 0;
}
