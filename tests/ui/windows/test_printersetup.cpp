// The printer set-up: the dialog is answered by a scripted runner, never shown.
#include "ui/printer/cupsprinter.h"
#include "ui/printer/currentprinter.h"
#include "ui/printer/printersetupdialog.h"
#include "ui/windows/qttranslation.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{
// The resolution a confirmed set-up should leave: the queue's own default for a system printer,
// 600 dpi for the PDF file. The caller skips its check when the result is not above 0.
int ExpectedResolution(const QtPrinterDevice& device)
{
    return device.IsSystemPrinter() ? CupsDefaultResolution(device.Printer().printerName()) : 600;
}

// Puts a scripted runner in place for one scope. The destructor clears it even when an ASSERT
// leaves the test early; otherwise a later set-up would call a lambda whose captured locals are
// gone. Declare the guard after those locals.
struct RunnerGuard {
    explicit RunnerGuard(DialogRunner runner) { SetPrinterSetupRunner(std::move(runner)); }
    ~RunnerGuard() { SetPrinterSetupRunner({}); }
};

// Chooses the entry of Combo whose text starts with Text; false when there is none.
bool Choose(QComboBox* combo, const QString& text)
{
    // Only the start is compared because entries can carry more than the name: "A4" finds "A4 (210
    // x 297 mm)". The first match wins.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(text)) {
            combo->setCurrentIndex(i);
            return true;
        }
    return false;
}
} // namespace

TEST(PrinterSetup, ConfirmedChoiceTakesThePrintersOwnResolution)
{
    QtPrinterDevice& device = CurrentPrinter();
    // Each call returns the same device, so whatever one test sets on it is still there for the
    // next.
    EXPECT_EQ(&device, &CurrentPrinter());
    device.Printer().setResolution(1200); // as a printer chosen in the dialog would arrive
    QString title, okText;
    RunnerGuard guard([&](QDialog& dialog) {
        title = dialog.windowTitle();
        // Without a button box okText stays empty, and the comparison below fails instead of a
        // null pointer being used.
        if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                okText = ok->text();
        }
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(RunPrinterSetup(nullptr));
    EXPECT_EQ(title, QStringLiteral("Drucker einrichten"));
    // Qt may put an ampersand into button texts as a shortcut mark, so it is removed before
    // comparing.
    EXPECT_EQ(okText.remove(u'&'), QStringLiteral("OK"));
    const int expected = ExpectedResolution(device);
    if (expected > 0) {
        EXPECT_EQ(device.DeviceCaps(DeviceCap::LogPixelsX), expected);
    }
}

TEST(PrinterSetup, CancelledChoiceChangesNothing)
{
    QtPrinterDevice& device = CurrentPrinter();
    const QString before = device.Description();
    const int dpi = device.DeviceCaps(DeviceCap::LogPixelsX);
    RunnerGuard guard([](QDialog& dialog) {
        auto& setup = static_cast<PrinterSetupDialog&>(dialog);
        setup.RBLandscape->setChecked(!setup.RBLandscape->isChecked());
        return int(QDialog::Rejected);
    });
    // Read before the set-up runs, as the state that a rejected dialog must leave alone.
    const bool landscape = device.Printer().pageLayout().orientation() == QPageLayout::Landscape;
    EXPECT_FALSE(RunPrinterSetup(nullptr));
    EXPECT_EQ(device.Description(), before);
    EXPECT_EQ(device.DeviceCaps(DeviceCap::LogPixelsX), dpi);
    EXPECT_EQ(device.Printer().pageLayout().orientation() == QPageLayout::Landscape, landscape);
}

TEST(PrinterSetup, PaperAndOrientationOfThePdfFileBecomeTheSheet)
{
    QtPrinterDevice& device = CurrentPrinter();
    struct Case {
        const char* paper;
        bool landscape;
        int widthMM, heightMM; // the sheet the device then reports
    };
    // Width and height are those after turning: 10 x 15 cm in landscape is 150 mm wide and 100 mm
    // high.
    const Case cases[] = { { "A5", false, 148, 210 }, { "10 x 15 cm", true, 150, 100 },
        { "A4", false, 210, 297 } };
    for (const Case& c : cases) {
        QStringList papers;
        // The guard lives for one pass, since its lambda refers to that pass's papers and case.
        RunnerGuard guard([&](QDialog& dialog) {
            auto& setup = static_cast<PrinterSetupDialog&>(dialog);
            // In German, and every choice offered.
            EXPECT_EQ(setup.RBPortrait->text().remove(u'&'), QStringLiteral("Hochformat"));
            EXPECT_EQ(setup.RBLandscape->text().remove(u'&'), QStringLiteral("Querformat"));
            // The printer is chosen before the paper, because the papers on offer depend on it.
            // Choosing the PDF file also enables the file field.
            EXPECT_TRUE(Choose(setup.CBPrinter, QStringLiteral("PDF-Datei")));
            EXPECT_TRUE(setup.EDFile->isEnabled());
            setup.EDFile->setText(DefaultPdfPrinterFile());
            for (int i = 0; i < setup.CBPaper->count(); ++i)
                papers << setup.CBPaper->itemText(i);
            EXPECT_TRUE(Choose(setup.CBPaper, QString::fromUtf8(c.paper))) << c.paper;
            (c.landscape ? setup.RBLandscape : setup.RBPortrait)->setChecked(true);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(RunPrinterSetup(nullptr));
        EXPECT_TRUE(papers.contains(QStringLiteral("A4 (210 x 297 mm)")))
            << papers.join(", ").toStdString();
        EXPECT_FALSE(device.IsSystemPrinter());
        // The device reports dots, so they are turned back into millimetres: at 600 dpi there are
        // about 23.62 dots per mm, and 3496 dots make the 148 mm of A5. The tolerance of 1 mm
        // takes up rounding to whole dots.
        const double dpmm = device.DeviceCaps(DeviceCap::LogPixelsX) / 25.4;
        EXPECT_NEAR(device.DeviceCaps(DeviceCap::PhysicalWidth) / dpmm, c.widthMM, 1) << c.paper;
        EXPECT_NEAR(device.DeviceCaps(DeviceCap::PhysicalHeight) / dpmm, c.heightMM, 1) << c.paper;
    }
}

TEST(PrinterSetup, AQueueOffersItsOwnPapers)
{
    QtPrinterDevice& device = CurrentPrinter();
    PrinterSetupDialog setup(device);
    // The PDF file is always one entry, so fewer than two entries means there is no queue to test.
    if (setup.CBPrinter->count() < 2)
        GTEST_SKIP() << "no print queue on this machine";
    // Queues stand before the PDF file, so the first entry is a queue once there are two.
    setup.CBPrinter->setCurrentIndex(0);
    EXPECT_FALSE(setup.PdfChosen());
    EXPECT_FALSE(setup.EDFile->isEnabled());
    EXPECT_GT(setup.CBPaper->count(), 0);
    // The box shows one entry for each paper in the list, with none dropped or added.
    EXPECT_EQ(setup.CBPaper->count(), setup.Papers().size());
}

TEST(QtDialogs, SpeakGermanOnceTheTranslationIsLoaded)
{
    // Whatever the language of the machine: the program loads Qt's German texts itself.
    ASSERT_TRUE(InstallQtGermanTranslation()) << "qt6-translations-l10n is not installed";
    // The box is built after the translation is loaded, since standard buttons take their text
    // when they are created.
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(
        box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Abbrechen"));
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text().remove(u'&'), QStringLiteral("Öffnen"));
}
