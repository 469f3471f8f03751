/*
 * Runs a print job and keeps its PrintReport, and gives the print code access to the options
 * window's values. Run shows the progress window, passes HooksFor's callbacks to the command and
 * stores the report, which ShowLastReport later turns into messages. The callbacks, the resolution
 * and the colour methods cope with a missing progress or options window. Events are processed
 * while a job runs, so m_running keeps a second Run from starting inside the first.
 */
#include "ui/windows/windowprint.h"

#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/print/printcommand.h"
#include "ui/controls/intedit.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/printprogresswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

WindowPrint::WindowPrint()
    : m_openFolder([](const QString& folder) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    })
{
}

// Defined here and not in the header: unique_ptr needs the complete PrintReport to delete it, and
// the header forward-declares that type.
WindowPrint::~WindowPrint() = default;

void WindowPrint::SetWindows(PrintProgressWindow* progress, PrintOptionsWindow* options,
    const PageGeometry* geometry, quint16* lastKey)
{
    m_progress = progress;
    m_options = options;
    if (m_progress)
        m_progress->SetLastKeyField(lastKey);
    if (m_options) {
        m_options->SetGeometry(geometry);
        m_options->EDOutputResChange(); // tick the preset the initial resolution matches
    }
}

int WindowPrint::OutputResolution() const
{
    return m_options ? int(m_options->EDOutputRes->Value()) : 300;
}

void WindowPrint::FillPictureQuality(PrintSettings& settings) const
{
    if (m_options)
        m_options->FillPictureQuality(settings);
}

void WindowPrint::SetOutputResolution(int dpi)
{
    if (m_options)
        m_options->EDOutputRes->SetValue(dpi);
}

bool WindowPrint::PrinterColourForPrint(PrinterColour& printer) const
{
    // Reset first, so that each early return leaves a default PrinterColour and not values of an
    // earlier call.
    printer = {};
    // No profile named is no problem for a print. PrinterColourForProof would give a reason for
    // it, so this case has to be settled before that call.
    if (!m_options || m_options->EDPrinterProfile->text().isEmpty())
        return true;
    const QString problem = PrinterColourForProof(printer);
    // The question is put only when there is a problem. After a yes the printer colour is still
    // the default, since PrinterColourForProof fills it only once the profile has been read.
    return problem.isEmpty()
        || AskYesNo(problem + QStringLiteral("\n\nOhne Druckerprofil drucken?"));
}

QString WindowPrint::PrinterColourForProof(PrinterColour& printer) const
{
    printer = {};
    if (!m_options || m_options->EDPrinterProfile->text().isEmpty())
        return QStringLiteral("Für den Softproof in \"Druck-Optionen\" ein Druckerprofil "
                              "wählen.");
    const ProfileCheck check = ReadPrinterProfile(m_options->EDPrinterProfile->text());
    if (check.profile.IsNull())
        return check.reason;
    printer.profile = check.profile;
    // Entry 1 is relative colorimetric; any other index, also -1 for no selection, gives
    // perceptual.
    printer.intent = m_options->CBIntent->currentIndex() == 1 ? ColourIntent::RelativeColorimetric
                                                              : ColourIntent::Perceptual;
    printer.blackPointCompensation = m_options->CBBlackPoint->isChecked();
    return {};
}

void WindowPrint::ShowOptions()
{
    if (!m_options)
        return;
    m_options->show();
    m_options->raise();
}

PrintHooks WindowPrint::HooksFor(const std::function<bool()>& cancelRequested)
{
    // The callbacks hold this object's pointer, so they must not be used after it is gone. They
    // look at m_progress and m_stepHook when called, not when they are made.
    PrintHooks hooks;
    hooks.Progress = [this](const QString& text) {
        if (m_progress)
            m_progress->text->setText(text);
    };
    hooks.Step = [this](int picture, int count, int page, int pageCount) {
        if (m_progress) {
            m_progress->SetProgress(picture, count, page, pageCount);
            m_progress->raise();
        }
        if (m_stepHook)
            m_stepHook();
    };
    // Lets clicks and repaints through during the job; through this a handler can also reach Run
    // again, which m_running turns away.
    hooks.LetEventsRun = [] { QApplication::processEvents(); };
    hooks.CancelRequested = cancelRequested;
    hooks.OutputResolution = [this] { return OutputResolution(); };
    hooks.SetOutputResolution = [this](int dpi) { SetOutputResolution(dpi); };
    return hooks;
}

void WindowPrint::Run(
    PrintCommand& command, PrinterDevice& printer, const std::function<bool()>& cancelRequested)
{
    if (m_running)
        return;
    m_running = true;
    if (m_progress) {
        // Clears the text and counts the job before left in the window, before it is shown.
        m_progress->text->setText(QStringLiteral("drucke..."));
        m_progress->SetProgress(0, 0, 0, 0);
        m_progress->ShowCentred();
    }
    {
        HourGlass hourGlass;
        // The old report is replaced only after Print has returned: during a job LastReport still
        // gives the previous one, or null in the first.
        m_lastReport
            = std::make_unique<PrintReport>(command.Print(printer, HooksFor(cancelRequested)));
    }
    if (m_progress)
        m_progress->hide();
    m_running = false;
}

void WindowPrint::ShowLastReport() const
{
    if (!m_lastReport)
        return;
    const PrintReport& report = *m_lastReport;
    // Only the first problem is shown, and the text about a written PDF only when there is none.
    // The question about the folder below does not depend on either.
    const QStringList problems = PrintProblems(report);
    if (!problems.isEmpty())
        ShowInfo(problems.front());
    else if (const QString written = PdfWrittenText(report); !written.isEmpty())
        ShowInfo(written);
    // No printer stood behind the pages: say where they went, and offer their folder.
    if (report.Opened && report.DeliveryError.isEmpty() && !report.SavedDocument.isEmpty()
        && AskYesNo(QStringLiteral("Kein Drucker erreichbar: der Druck wurde als PDF-Datei "
                                   "gespeichert:\n%1\n\nOrdner öffnen?")
                        .arg(QDir::toNativeSeparators(report.SavedDocument)))) {
        const QString folder = QFileInfo(report.SavedDocument).absolutePath();
        if (!m_openFolder(folder))
            ShowInfo(QStringLiteral("Der Ordner konnte nicht geöffnet werden: es ist kein "
                                    "Programm zum Öffnen von Ordnern eingerichtet.\n%1")
                         .arg(QDir::toNativeSeparators(folder)));
    }
}
