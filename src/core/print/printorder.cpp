/*
 * Decides whether a print may start and pairs the catalogue's pictures with their places.
 * CheckPrint works only on the values handed to it and returns findings, which PrintFindingText
 * turns into German. The free space it compares is measured separately, by FreeTemporaryBytes for
 * the temporary folder.
 */
#include "core/print/printorder.h"

#include <QDir>
#include <QStorageInfo>

#include <cmath>

qint64 FreeBytesIn(const QString& folder)
{
    const QStorageInfo volume(folder);
    return volume.isValid() ? volume.bytesAvailable() : -1;
}

qint64 FreeTemporaryBytes()
{
    return FreeBytesIn(QDir::tempPath());
}

qint64 TemporarySpaceEstimate(int pages, int dpi, const PageGeometry& g)
{
    const double m = dpi / 25.4;
    // One page of 200 x 280 mm at 254 dpi has 10 pixels per mm: 2000 * 2800 * 1.05 = 5880000
    // bytes.
    return qint64(std::nearbyint(pages * m * g.PrintWidthMM * m * g.PrintHeightMM * 1.05));
}

// A stopping finding returns at once, so at most one is reported and no question accompanies it.
// The two questions can both be returned, space before names.
std::vector<PrintFinding> CheckPrint(const PrintCheckInput& in)
{
    std::vector<PrintFinding> findings;
    if (in.PictureCount < 1) {
        findings.push_back(PrintFinding::NoPictures);
        return findings;
    }
    // Only the first picture is looked at: it lies nearest the top-left corner of the sheet.
    if (in.FirstPictureShown
        && (in.Geometry.MarginLeftMM > in.FirstPictureShown->Left
            || in.Geometry.MarginTopMM > in.FirstPictureShown->Top)) {
        findings.push_back(PrintFinding::PicturesInBorder);
        return findings;
    }
    if (!in.Layout.HasFormat()) {
        findings.push_back(PrintFinding::FormatWithoutSize);
        return findings;
    }
    if (!in.Layout.Fits()) {
        findings.push_back(PrintFinding::FormatLargerThanSheet);
        return findings;
    }
    // Unknown free space is -1, which is below even an estimate of 0, so the question is then
    // asked as well.
    if (TemporarySpaceEstimate(in.Layout.PageCount, in.Dpi, in.Geometry) > in.TemporaryFreeBytes)
        findings.push_back(PrintFinding::TemporarySpaceShort);
    if (in.Names)
        findings.push_back(PrintFinding::AskNames);
    return findings;
}

std::vector<PrintPicture> PrintPicturesFor(const Catalogue& catalogue, const LayoutResult& layout)
{
    std::vector<PrintPicture> pictures;
    // The shorter of the two lists sets the count, so neither index runs past its end; surplus
    // entries are dropped.
    const int n = std::min<int>(catalogue.Count(), int(layout.Pictures.size()));
    pictures.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const PictureLayout& place = layout.Pictures[std::size_t(i)];
        // Index i must mean the same picture in both lists. PixelSize goes along as the loaded
        // size that the place was computed from.
        pictures.push_back(
            { catalogue.At(i).FileName, place.Rotated, place.Picture, catalogue.At(i).PixelSize });
    }
    return pictures;
}

QString PrintFindingText(PrintFinding finding)
{
    switch (finding) {
    case PrintFinding::NoPictures:
        return QStringLiteral("Keine Bilder zum Drucken ausgewählt, Abbruch");
    case PrintFinding::PicturesInBorder:
        return QStringLiteral("Bilder liegen im nicht bedruckbaren Rand - Druck wird "
                              "abgebrochen! Rand anpassen?\"");
    case PrintFinding::FormatWithoutSize:
        return QStringLiteral("Fehler: Bildformat ohne Breite oder Höhe (0 mm), Abbruch");
    case PrintFinding::FormatLargerThanSheet:
        return QStringLiteral("Fehler: Bildformat größer als Druckseite, Abbruch");
    case PrintFinding::TemporarySpaceShort:
        return QStringLiteral("Der Speicher auf Ihrem Temporärlaufwerk ist möglicherweise "
                              "zu klein! Trotzdem drucken?");
    case PrintFinding::AskNames:
        return QStringLiteral("Bildnamen tatsächlich mit drucken ?");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}
