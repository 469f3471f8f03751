// The printer profile in the windows: chosen in "Druck-Optionen" only when it can be used, a
// profile that went bad since asked about before the print, and the soft proof of the preview.
#include "support/fakeprinter.h"
#include "support/findchild.h"
#include "support/mainwindowparts.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "ui/controls/intedit.h"
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/printprogresswindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>
#include <lcms2.h>

namespace
{

// A printer whose primaries lie well inside sRGB's, as an output profile.
QByteArray SmallPrinterIcc()
{
    const cmsCIExyY white { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries { { 0.56, 0.33, 1 }, { 0.33, 0.52, 1 }, { 0.18, 0.14, 1 } };
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

class PrinterProfileWindowTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        form.SetPrintWindows(&progress, &options);
        options.EDOutputRes->SetValue(50);
        form.resize(900, 700);
        ui.ShowInFront();
    }

    // One saturated picture of 40 x 30 pixels at 40 x 30 mm.
    void AddPicture()
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(230, 20, 30));
        const QString file = PathOf(QStringLiteral("rot.png"));
        img.save(file);
        form.SetFileDialogs({ .OpenPictures = [file] { return QStringList { file }; } });
        form.AddPictures();
        ui.CBFrame->setChecked(false);
        ui.EDBreite->SetValue(40);
        ui.EDHoehe->SetValue(30);
        for (RealSpinEdit* margin : { ui.PFtop, ui.PFleft, ui.PFright, ui.PFbottom })
            margin->SetValue(10);
        form.RefreshLayout();
    }

    // The slot's picture once the sharp picture at screen size has arrived and been proofed:
    // before, the thumbnail stands in and would be compared with a later sharp one.
    QImage Shown()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return form.Preview().SharpSettled() && !form.Preview().CorrectedPending(); },
            10000));
        return form.Preview().Slot(0).Preview->Picture();
    }

    ScriptedMessages messages;
    FakePrinter printer;
    PrintProgressWindow progress;
    PrintOptionsWindow options;
    MainWindow form { &printer };
    MainWindowParts ui { form };
    QCheckBox* softProof = FindChild<QCheckBox>(form, "CBSoftProof");
    QCheckBox* gamutWarning = FindChild<QCheckBox>(form, "CBGamutWarning");
};

} // namespace

TEST_F(PrinterProfileWindowTest, OnlyAUsableProfileIsTakenAndKeinesClearsIt)
{
    const QString text = WriteFile("notiz.icc", "kein Profil");
    const QString good = WriteFile("papier.icc", SmallPrinterIcc());
    QString answer = text;
    options.SetProfileDialog([&answer] { return answer; });
    options.BTPrinterProfile->click();
    EXPECT_TRUE(options.EDPrinterProfile->text().isEmpty());
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains("notiz.icc"));
    EXPECT_TRUE(messages.infos[0].contains("kein ICC-Farbprofil"));
    answer = good;
    options.BTPrinterProfile->click();
    EXPECT_EQ(options.EDPrinterProfile->text(), good);
    answer.clear(); // the dialog cancelled: the profile stays
    options.BTPrinterProfile->click();
    EXPECT_EQ(options.EDPrinterProfile->text(), good);
    options.BTNoProfile->click();
    EXPECT_TRUE(options.EDPrinterProfile->text().isEmpty());
    EXPECT_EQ(messages.infos.size(), 1);
}

TEST_F(PrinterProfileWindowTest, AProfileGoneBadIsAskedAboutBeforePrinting)
{
    AddPicture();
    const QString profile = WriteFile("papier.icc", SmallPrinterIcc());
    options.SetProfileDialog([profile] { return profile; });
    options.BTPrinterProfile->click();
    QFile::remove(profile); // gone since it was chosen
    const auto began = [this] { return printer.CallTexts().contains("BeginDoc"); };

    messages.Answer({ false });
    ui.BTPrint->click();
    ASSERT_EQ(messages.questions.size(), 1);
    EXPECT_TRUE(messages.questions[0].contains("papier.icc"));
    EXPECT_TRUE(messages.questions[0].contains("Ohne Druckerprofil drucken?"));
    EXPECT_FALSE(began());

    messages.Answer({ true });
    ui.BTPrint->click();
    EXPECT_TRUE(began());
}

TEST_F(PrinterProfileWindowTest, TheSoftProofShowsThePrinterProfileAndNeedsOne)
{
    AddPicture();
    const QImage plain = Shown();
    ASSERT_FALSE(plain.isNull());

    // Without a profile the box does not stay ticked, and the user is told why.
    softProof->setChecked(true);
    EXPECT_FALSE(softProof->isChecked());
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains("Druckerprofil"));
    EXPECT_FALSE(gamutWarning->isEnabled());

    const QString profile = WriteFile("papier.icc", SmallPrinterIcc());
    options.SetProfileDialog([profile] { return profile; });
    options.BTPrinterProfile->click();
    softProof->setChecked(true);
    ASSERT_TRUE(softProof->isChecked());
    const QImage proofed = Shown();
    EXPECT_NE(proofed, plain);
    // Saturated red lies beyond the small printer: the warning greys it.
    gamutWarning->setChecked(true);
    const QColor warned = Shown().pixelColor(5, 5);
    EXPECT_EQ(warned.red(), warned.green());
    EXPECT_EQ(warned.green(), warned.blue());
    softProof->setChecked(false);
    EXPECT_EQ(Shown(), plain);
}
