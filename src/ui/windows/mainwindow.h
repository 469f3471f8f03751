#pragma once
// The main window: the catalogue of up to 500 pictures (list, slots, thumbnail stores), the
// preview of the selected sheet, and the picture-format, option and margin inputs. Lengths are mm
// on the paper; preview positions are pixels of the preview panel.
#include "core/base/virtualkey.h"
#include "core/catalogue/catalogue.h"
#include "core/layout/formatpresets.h"
#include "core/layout/formattemplate.h"
#include "core/layout/layoutpreview.h"
#include "core/layout/pagegeometry.h"
#include "core/layout/pagelayout.h"
#include "core/layout/sheetinsight.h"
#include "core/print/printjob.h"
#include "ui/windows/sheetpreview.h"
#include "ui/windows/templatefiles.h"
#include "ui/windows/windowprint.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class PrinterDevice;
class SettingsStore;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabBar;
class QToolButton;
class QTreeWidget;
class RealSpinEdit;
class SplashScreen;
class ColorDialog;
class PrintProgressWindow;
class PrintOptionsWindow;
struct ColorCorrection;
struct PrintOrder;
struct PrintReport;

// The file dialogs of the main window; tests put their own answers in.
struct MainWindowDialogs {
    std::function<QStringList()> OpenPictures {}; // "Bild zufügen": the chosen files
    std::function<QString()> SaveTemplate {}; // "Speichern": the chosen name, empty when cancelled
    std::function<QString()> OpenTemplate {}; // "Format Laden"
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int MaxPictures = Catalogue::MaxPictures;
    static constexpr int MinWidth = 520;
    static constexpr int MinHeight = 474; // higher where the control panel's groups need it
    static constexpr int MinViewPanelWidth = SheetPreview::MinSize;
    static constexpr int MinListWidth = 135;
    static constexpr int OptionsPanelWidth = 166;

    // Printer may be null (no printer at all): the geometry then stays empty.
    explicit MainWindow(PrinterDevice* printer, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The splash, shown at the window's first activation and by "Info".
    void SetSplash(SplashScreen* splash);
    // The progress and print options windows of the print.
    void SetPrintWindows(PrintProgressWindow* progress, PrintOptionsWindow* options);
    // The colour dialog "Farbkorrektur" opened from the menu and the button; its changes
    // refresh the corrected sheet preview. The correction it edits is the one the print and the
    // corrected preview use (without a dialog: none that alters anything).
    void SetColorDialog(ColorDialog* dialog);
    // Where the soft proof goes besides the preview: the colour test window's "Korrigiert".
    void SetProofTarget(std::function<void(std::shared_ptr<const ColourTransform>)> target)
    {
        m_proofTarget = std::move(target);
    }
    void SetFileDialogs(MainWindowDialogs dialogs);
    // Called at every step of a running print job (tests act mid-job through it).
    void SetPrintStepHook(std::function<void()> hook);
    // Opens the folder of a PDF file written where no printer was reachable; false when no file
    // manager could be started (tests).
    void SetFolderOpener(std::function<bool(const QString&)> open);

    // "Bild zufügen": the open dialog, then the chosen files are read.
    void AddPictures();
    // Reads Files into the catalogue as a drop does (Escape asks to cancel); then names in one
    // message what was left out or could not be read. While other files load, these follow them.
    void AddFiles(const QStringList& files);
    const Catalogue& Pictures() const { return m_catalogue; }

    // Lays the pictures out on the sheets for the printer and the inputs now, and shows the
    // selected sheet.
    void RefreshLayout();
    // The result of the last refresh: preview, page tabs, list selection and print all read it.
    const LayoutResult& Layout() const { return m_layout; }
    const PageGeometry& Geometry() const { return m_geometry; }
    const SheetPreview& Preview() const { return *m_ui.ViewPanel; }
    // The picture-format inputs as one value, and back (only changed fields are written).
    FormatSettings ReadFormat() const;
    void WriteFormat(const FormatSettings& format);
    // Section "Form1" of Store (a template, or the saved settings at start-up) read over the
    // format, margin and option controls; no refresh.
    void LoadFormat(SettingsStore& store);
    // Loads the template for Chosen (see TemplateFileToLoad) into the controls, and with
    // WithBounds the window's place and size; no refresh. Shows what fails.
    bool LoadFormatTemplate(const QString& chosen, bool withBounds);

    // The output resolution in dpi ("Druck-Optionen").
    int OutputResolution() const;
    // How the last print went; null before the first.
    const PrintReport* LastPrintReport() const;
    bool Printing() const;
    // Returns the last key code pressed in this window and clears it (Escape polls of long
    // operations).
    quint16 TakeLastKey();

signals:
    // The window was closed ("Ende", its close button, the window manager): the program ends.
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class PrintAnswersOfWindow;
    // The list column of the effective resolution, after the columns the list always had.
    static constexpr int kPpiColumn = 5;
    // The picture's colour space ("sRGB", "Adobe RGB (1998)", a profile's name).
    static constexpr int kColourSpaceColumn = 6;

    // The controls, named as the window shows them; their object names are the keys of the
    // stored settings and of templates.
    struct Controls {
        SheetPreview* ViewPanel;
        QWidget* Splitter;
        QTreeWidget* ListView;
        QWidget* OptionsPanel;
        QTabBar* Tabs;
        RealSpinEdit* EDBreite;
        RealSpinEdit* EDHoehe;
        QToolButton* BTHBConst;
        QCheckBox* CBFrame;
        RealSpinEdit* EDFrame;
        QCheckBox* CBCenter;
        RealSpinEdit* PFtop;
        RealSpinEdit* PFleft;
        RealSpinEdit* PFright;
        RealSpinEdit* PFbottom;
        QCheckBox* CBColorCorrect;
        QCheckBox* CBPrintCutMarks;
        QCheckBox* CBPrintNames;
        RealSpinEdit* NameSize;
        QPushButton* BTAutoFormat;
        QPushButton* BtAutoFrame;
        QPushButton* BTColor;
        QPushButton* BTPrinterSetup;
        QPushButton* BTPrint;
        QWidget* StatusLine; // under the preview and the list
        QLabel* Summary; // the sheets at a glance
        QLabel* Hint; // a better arrangement offered as a link, or the way back from one
        QWidget* ProofSwitches; // the soft proof's two switches, beside the page tabs
        QCheckBox* CBSoftProof; // "Softproof": the preview as the printer profile prints
        QCheckBox* CBGamutWarning; // "Farbumfangwarnung": colours the printer cannot reach
    };

    void CreateMenus();
    QWidget* CreatePanel1();
    void AssignButtonKeys();
    void NameControls();
    void ConnectInputs();
    void LayoutClient();

    // Window rules.
    void FormActivate();
    void FormKeyDown(quint16 key);
    int FormCanResize(int newWidth, int oldWidth); // returns the preview panel's new width
    void FormResize();
    bool SplitterCanResize(int newSize);
    // Closes the window once the print or load that held up its closing has ended.
    void CloseIfRequested();

    // The sheets and the preview of the selected one.
    void SetPageCount(int pages);
    void ShowCurrentPage();
    void TabsChange();
    // The decorations the print would draw now (frame of the last layout, options ticked).
    PrintSettings DecorationSettings() const;
    void ShowCorrectedPreview();
    // "Softproof" or "Farbumfangwarnung" changed: the preview (and the colour test window's
    // "Korrigiert") through the printer profile of "Druck-Optionen", or as sRGB again.
    void ShowSoftProof();
    // The effective resolutions in the list, the sheet summary and a better arrangement.
    void ShowInsight(std::span<const std::optional<double>> ppis, const FormatSettings& format);
    // Applies the arrangement the hint offers, or takes the last one back.
    void HintClicked(const QString& link);

    // Picture-format rules on the inputs (run on leaving a field and on each spin step).
    void EDBreiteChange();
    void EDHoeheChange();
    void EDFrameExit();
    void SpinPositiveOnly(RealSpinEdit* sender);
    void CBCenterClick();
    // Presets and automatic formatting.
    void ApplyPreset(const FormatPreset& preset);
    void SetPageMargins(double valueMM);
    void MarginPresetClick(double valueMM);
    void BtAutoFrameClick();
    void PGSwapClick();
    void BTAutoFormatClick();

    // The catalogue.
    QStringList RunOpenDialog();
    // Files minus those already in the list, unless the user wants them once more (one question
    // for all of them).
    QStringList WithoutUnwantedRepeats(const QStringList& files) const;
    void AppendRow(const QString& path);
    // Lists the candidates' files and reads them into the catalogue (Escape asks to cancel);
    // then names in one message what was left out or could not be read.
    void LoadImages(const AddCandidates& candidates);
    void DeletePicturesClick();
    void ListViewKeyDown(quint16 key);

    // Format templates.
    void FormatSpeichernClick();
    void FormatLadenClick();
    // The controls a format template keeps, as one value, and back.
    FormatTemplate TemplateNow() const;
    void ShowTemplate(const FormatTemplate& t);

    // Printing.
    void BTPrintClick();
    void BTPrinterSetupClick();
    void DruckAufloesungClick();
    // The pictures at the places of a refresh made now, for the print.
    PrintOrder PrintOrderNow();

    // Menu commands.
    void Farbkorrektur1Click();
    void Info1Click();
    void Ende1Click();
    void HilfeClick();

    Controls m_ui;
    PrinterDevice* m_printer;
    bool m_closing = false; // being destroyed: no handler runs any more
    Catalogue m_catalogue;
    PageGeometry m_geometry;
    double m_keptRatio = 1.0; // H / W kept while "Seitenverhältnis konstant" is down
    quint16 m_lastKey = 0;
    SplashScreen* m_splash = nullptr;
    bool m_splashPending = false; // the splash waits for the window's first activation
    ColorDialog* m_colorDialog = nullptr;
    const ColorCorrection* m_correction; // the colour dialog's, or a neutral one
    std::function<void(std::shared_ptr<const ColourTransform>)> m_proofTarget;
    QWidget* m_client;
    int m_viewPanelWidth = MinViewPanelWidth;
    LayoutResult m_layout;
    bool m_refreshing = false;
    bool m_loading = false; // a batch is loading: adding and removing wait until it ends
    bool m_quitRequested = false; // closed during a print or load: ends it, then closes
    std::function<QStringList()> m_openPicturesDialog;
    QStringList m_pendingFiles; // added while others loaded: read when they are done
    std::vector<int> m_shownPpis; // the whole ppi each list row shows; -1: none
    std::optional<BetterArrangement> m_better; // offered by the hint
    // The way back from an applied arrangement, offered while the format and the sheet are
    // still as the change left them.
    struct ArrangementUndo {
        QString Text;
        std::function<void()> Revert;
        FormatSettings Format;
        double PaperWidthMM = 0;
    };
    std::optional<ArrangementUndo> m_undo;
    TemplateFiles m_templates;
    WindowPrint m_print;
};
