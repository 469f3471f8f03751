#include "app/startup.h"

#include "app/openrequests.h"
#include "app/settingsio.h"
#include "core/base/filenames.h"
#include "core/base/messages.h"
#include "core/colour/colorcorrection.h"
#include "ui/printer/currentprinter.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/colortestwindow.h"
#include "ui/windows/graywedgedialog.h"
#include "ui/windows/helpwindow.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/printprogresswindow.h"
#include "ui/windows/qttranslation.h"
#include "ui/windows/splashscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <memory>

void OpenCommandLineFiles(MainWindow& form, const QStringList& files)
{
    QStringList absolute;
    for (const QString& f : files)
        absolute << AbsoluteFileName(f);
    form.AddFiles(absolute);
}

void EndProgramWhenClosed(MainWindow& form)
{
    QObject::connect(&form, &MainWindow::Closed, qApp, [&form] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &form && w->isVisible())
                w->close();
        // exit ends the loop at once, whatever another window answers to being closed.
        QCoreApplication::exit(0);
    });
}

namespace
{
// Asks the print system before anything of Qt's does (see LeaveSilentPrintSystem). One that takes
// the connection and does not answer holds the start for up to the time limit, before any window
// could show: after half a second a note says what Kelvora waits for, so that the start is not
// taken for a hang. Returns LeaveSilentPrintSystem's message.
QString AskPrintSystemBeforeTheWindows()
{
    constexpr int kNoteAfterMs = 500;
    QElapsedTimer waited;
    waited.start();
    std::unique_ptr<QLabel> note;
    return LeaveSilentPrintSystem([&] {
        if (!note && waited.elapsed() >= kNoteAfterMs) {
            note = std::make_unique<QLabel>(
                QStringLiteral("Kelvora startet: warte auf das Drucksystem ..."));
            note->setObjectName(QStringLiteral("PrintSystemWaitNote"));
            note->setWindowTitle(QStringLiteral("Kelvora"));
            note->setMargin(24);
            note->show();
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}
} // namespace

int RunWindows(const QStringList& files, const std::function<void(MainWindow&)>& whenIdle,
    const QString& templateFile, const QString& colorFile, bool openRequests)
{
    InstallQtGermanTranslation();
    // Before anything of Qt's asks the print system for its queues: one that takes the
    // connection and never answers would hold the window for ever, before it shows.
    const QString silentPrintSystem = AskPrintSystemBeforeTheWindows();
    MainWindow form1(&CurrentPrinter());
    // The program's one colour correction: the dialog edits it (the stored settings overwrite
    // it through the dialog); the print, the corrected preview, the test window and the gray
    // wedge read it. The dialog belongs to the main window, so it never keeps the program
    // running once the main window is closed; closing it only hides it.
    ColorCorrection correction = NeutralColorCorrection();
    ColorDialog colorDlg(correction, &form1);
    form1.SetColorDialog(&colorDlg);
    SplashScreen splash(&form1);
    splash.OnShown = [&colorDlg] { colorDlg.UpdateSaturationGraph(); };
    PrintProgressWindow form2;
    GrayWedgeDialog form3(&colorDlg);
    PrintOptionsWindow form4;
    ColorTestWindow form5(&colorDlg, correction, &form1);
    form5.SetCatalogue([&form1] { return form1.Pictures().Count(); },
        [&form1](int i) { return form1.Pictures().At(i).FileName; },
        [&form1] { form1.AddPictures(); });
    colorDlg.SetTestWindow(&form5);
    form1.SetProofTarget([&form5](std::shared_ptr<const ColourTransform> proof) {
        form5.ShowProof(std::move(proof));
    });
    // The splash shows without a loop of its own: the named pictures load behind it.
    form1.SetSplash(&splash);
    form1.SetPrintWindows(&form2, &form4);
    colorDlg.SetGrayWedgePrint(
        &form3, &CurrentPrinter(), [&form1] { return form1.OutputResolution(); });
    QObject::connect(&form4, &PrintOptionsWindow::HelpRequested, &form4, &ShowHelpTopic);
    // F1 opens the page of the window in front.
    InstallHelpKey(&form4, QStringLiteral("T07Optionen"));
    InstallHelpKey(&colorDlg, QStringLiteral("T08Farbeinstellungen1"));
    InstallHelpKey(&form2, QStringLiteral("T04Druck"));
    EndProgramWhenClosed(form1);
    const PersistedWindows persisted { &form1, &form4, &colorDlg, &form5 };
    const bool maximised = RestoreSettings(persisted);
    // A colour definition named on the command line, loaded as "Laden" would.
    if (!colorFile.isEmpty())
        colorDlg.LoadColorFile(colorFile);
    if (!templateFile.isEmpty() && form1.LoadFormatTemplate(templateFile, true))
        form1.RefreshLayout();

    if (maximised)
        form1.showMaximized();
    else
        form1.show();
    form1.activateWindow();
    // Once the window is up: the pictures named on the command line ("Open with") arrive as
    // if dropped, and only after them the idle call, so that it sees the full catalogue.
    QTimer::singleShot(0, &form1, [&form1, &files, &whenIdle, silentPrintSystem] {
        if (!files.isEmpty())
            OpenCommandLineFiles(form1, files);
        if (!silentPrintSystem.isEmpty())
            ShowInfo(silentPrintSystem);
        if (whenIdle) {
            whenIdle(form1);
            QApplication::quit();
        }
    });
    // "Open with" on more pictures: they come to this window instead of a second one.
    std::unique_ptr<OpenRequestServer> requests;
    if (openRequests)
        requests = std::make_unique<OpenRequestServer>(
            OpenRequestSocketName(), [&form1](const QList<QByteArray>& names) {
                QStringList files;
                for (const QByteArray& name : names)
                    files << FileNameFromBytes(name);
                if (form1.isMinimized())
                    form1.showNormal();
                form1.raise();
                form1.activateWindow();
                form1.AddFiles(files);
            });
    const int status = QApplication::exec();
    SaveSettings(persisted);
    return status;
}
