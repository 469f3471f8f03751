#pragma once
// The main window's print: runs a checked print command with the progress window in front,
// keeps how the last job went and tells the user, and holds the print options ("Druck-Optionen")
// with the output resolution.
#include "core/print/printjob.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

struct PageGeometry;
class PrintCommand;
class PrinterDevice;
class PrintOptionsWindow;
class PrintProgressWindow;
struct PrintReport;

class WindowPrint
{
public:
    WindowPrint();
    ~WindowPrint();

    // Either window may be null. Geometry (the main window's) gives the options their presets;
    // LastKey is the main window's key preview, which the progress window also feeds.
    void SetWindows(PrintProgressWindow* progress, PrintOptionsWindow* options,
        const PageGeometry* geometry, quint16* lastKey);
    // The output resolution in dpi, as "Druck-Optionen" shows it (300 without that window).
    int OutputResolution() const;
    void SetOutputResolution(int dpi);
    // The picture quality "Druck-Optionen" shows, into Settings (left as it is without that
    // window).
    void FillPictureQuality(PrintSettings& settings) const;
    // Shows "Druck-Optionen" in front.
    void ShowOptions();
    // The printer profile "Druck-Optionen" names, read now, with its intent. A profile that
    // cannot be used is named to the user, who may print without it: false when not.
    bool PrinterColourForPrint(PrinterColour& printer) const;
    // The same for the soft proof, without a question: the German reason there is none (no
    // profile chosen, or one that cannot be used), empty when Printer is set.
    QString PrinterColourForProof(PrinterColour& printer) const;

    // Prints the checked Command on Printer; CancelRequested is asked between pictures.
    // Returns when the job has ended; a job that runs already starts nothing.
    void Run(PrintCommand& command, PrinterDevice& printer,
        const std::function<bool()>& cancelRequested);
    bool Running() const { return m_running; }
    // How the last job went; null before the first.
    const PrintReport* LastReport() const { return m_lastReport.get(); }
    // Tells the user what the last job could not do, and where a PDF went when no printer
    // stood behind the pages.
    void ShowLastReport() const;
    // Called at every step of a running job, after the progress window (tests act mid-job
    // through it).
    void SetStepHook(std::function<void()> hook) { m_stepHook = std::move(hook); }
    // Opens a folder in the desktop's file manager; false when none could be started (tests put
    // their own in).
    void SetFolderOpener(std::function<bool(const QString&)> open)
    {
        m_openFolder = std::move(open);
    }

private:
    PrintHooks HooksFor(const std::function<bool()>& cancelRequested);

    PrintProgressWindow* m_progress = nullptr;
    PrintOptionsWindow* m_options = nullptr;
    bool m_running = false;
    std::unique_ptr<PrintReport> m_lastReport;
    std::function<void()> m_stepHook;
    std::function<bool(const QString&)> m_openFolder;
};
