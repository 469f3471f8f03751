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
#include "core/print/printjob.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class PrinterDevice;
class SettingsStore;
class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QTabBar;
class QToolButton;
class QTreeWidget;
class GraphicPanel;
class ImageItem;
class LabelItem;
class DecorationItem;
class RealSpinEdit;
class ShapeItem;
class SplashScreen;
class ColorDialog;
class PrintProgressWindow;
class PrintOptionsWindow;
struct ColorCorrection;
struct PrintOrder;
struct PrintReport;

// The splash has not been shown yet (shown once, at the main window's first activation).
extern bool SplashPending;

// The preview controls of one catalogue place: slot i shows catalogue picture i when it lies on
// the sheet shown. Where the picture lies and whether it is turned is the layout's; a slot only
// remembers which thumbnail it holds.
struct PreviewSlot {
    ImageItem* Preview = nullptr; // the thumbnail, stretched to the picture's rectangle
    DecorationItem* Decorations = nullptr; // cut marks and file name, as on the paper
    ShapeItem* CellShape = nullptr; // grey outline of the cell (picture plus frame band)
    ShapeItem* FrameShape = nullptr; // black outline of the picture plus its frame
    bool ShownRotated = false; // orientation of the thumbnail Preview holds
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int MaxPictures = Catalogue::MaxPictures;
    static constexpr int MinWidth = 520;
    static constexpr int MinHeight = 474;
    static constexpr int MinViewPanelWidth = 209;
    static constexpr int MinListWidth = 135;
    static constexpr int OptionsPanelWidth = 166;

    // Printer may be null (no printer at all): the geometry then stays empty.
    explicit MainWindow(PrinterDevice* printer, QWidget* parent = nullptr);
    ~MainWindow() override;

    void SetSplash(SplashScreen* splash) { m_splash = splash; }
    // The progress and print options windows of the print.
    void SetPrintWindows(PrintProgressWindow* progress, PrintOptionsWindow* options);
    // The colour dialog "Farbkorrektur" opened from the menu and the button; its changes
    // refresh the corrected sheet preview. The correction it edits is the one the print and the
    // corrected preview use (without a dialog: none that alters anything).
    void SetColorDialog(ColorDialog* dialog);
    // Shows the colour dialog without making it modal, in front and active.
    void Farbkorrektur1Click();
    // With "Farbkorrektur aktiv" ticked the sheet preview shows the thumbnails through the
    // current correction, as the print will; this fetches the shown thumbnails again, a few
    // per pass of the event loop (pending until all are done).
    void RefreshCorrectedPreview();
    bool CorrectedPreviewPending() const { return m_previewPending; }

    // Returns the last key code pressed and clears it (Escape polls of long operations).
    quint16 TakeLastKey();

    // Window rules, public for the tests.
    void FormActivate();
    void FormKeyDown(quint16 key);
    int FormCanResize(int newWidth, int oldWidth); // returns the preview panel's new width
    void FormResize();
    bool SplitterCanResize(int newSize);
    // The layout of the pictures on the sheets and the preview of the selected sheet.
    void RefreshLayout();
    void SetPageCount(int pages);
    void ShowCurrentPage();
    void PlacePageShapes();
    void TabsChange();
    // The picture-format inputs as one value, and back (only changed fields are written).
    FormatSettings ReadFormat() const;
    void WriteFormat(const FormatSettings& format);

    // Presets and automatic formatting.
    void ApplyPreset(const FormatPreset& preset);
    void SetPageMargins(double valueMM);
    void MarginPresetClick(double valueMM);
    void BtAutoFrameClick();
    void PGSwapClick();
    void BTAutoFormatClick();
    // The result of the last refresh: preview, page tabs, list selection and print all read it.
    const LayoutResult& Layout() const { return m_layout; }
    // Pictures per sheet of the last refresh; 0 when the format fits nowhere.
    int PerPage() const { return m_layout.PerPage; }
    const Catalogue& Pictures() const { return m_catalogue; }
    const PageGeometry& Geometry() const { return m_geometry; }
    const PreviewTransform& PreviewScale() const { return m_preview; }
    const PreviewSlot& Slot(int index) const { return m_slots[std::size_t(index)]; }

    // Picture-format rules on the inputs (run on leaving a field and on each spin step).
    void EDBreiteChange();
    void EDHoeheChange();
    void EDFrameExit();
    void SpinPositiveOnly(RealSpinEdit* sender);
    void CBCenterClick();

    // Adding and removing pictures.
    void AddPicturesClick();
    void DropTargetDrop(const QStringList& files);
    // Lists the candidates' files and reads them into the catalogue (Escape asks to cancel);
    // then names in one message what was left out or could not be read.
    void LoadImages(const AddCandidates& candidates);
    void DeletePicturesClick();
    void ListViewKeyDown(quint16 key);
    // Runs the picture-open dialog and returns the chosen files (tests replace it).
    std::function<QStringList()> OpenPicturesDialog;

    // Format templates (".FMT"). The dialogs return the chosen name, empty when cancelled
    // (tests replace them). Saving asks before it replaces a file; both show what fails.
    void FormatSpeichernClick();
    void FormatLadenClick();
    bool SaveFormatTemplate(const QString& file);
    // Loads the template for Chosen (see TemplateFileToLoad) into the controls, and with
    // WithBounds the window's place and size; no refresh.
    bool LoadFormatTemplate(const QString& chosen, bool withBounds);
    // Section "Form1" of Store (a template, or the saved settings at start-up) read over the
    // format, margin and option controls; no refresh.
    void LoadFormat(SettingsStore& store);
    std::function<QString()> FormatSaveDialog;
    std::function<QString()> FormatOpenDialog;

    int PictureCount() const;

    // Printing.
    void BTPrintClick();
    void BTPrinterSetupClick();
    void DruckAufloesungClick();
    // The output resolution in dpi ("Druck-Optionen"), and setting it.
    int OutputResolution() const;
    void SetOutputResolution(int dpi);
    // Called at every step of a running print job, after the progress window (tests act
    // mid-job through it).
    std::function<void()> PrintStepHook;
    // How the last print went; null before the first.
    const PrintReport* LastPrintReport() const { return m_lastPrint.get(); }
    bool Printing() const { return m_printing; }

    void Info1Click();
    void OptionsPanelDblClick();
    void Ende1Click();
    void HilfeClick();

    double FRatio = 1.0; // H / W kept while "Seitenverhältnis konstant" is down

    // Controls, named as the window shows them.
    GraphicPanel* ViewPanel;
    QWidget* Splitter;
    QTreeWidget* ListView;
    QWidget* OptionsPanel;
    QTabBar* Tabs;
    ShapeItem* ViewShape;
    ShapeItem* PrintShape;
    ShapeItem* PageFrameShape;
    LabelItem* NoFitLabel; // "Bildformat größer als Druckseite" when not one picture fits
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

    // Menu entries, by the menu's texts.
    QMenu* MenuDatei;
    QMenu* MenuBildformat;
    QMenu* MenuDruckseite;
    QMenu* MenuHilfe;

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
    void CreateMenus();
    QWidget* CreatePanel1();
    void CreateSlots();
    void NameControls();
    void FetchThumbnail(int index, bool rotated);
    void ContinueCorrectedPreview();
    // Closes the window once the print or load that held up its closing has ended.
    void CloseIfRequested();
    void ConnectInputs();
    void LayoutClient();
    QStringList RunOpenDialog();
    void AppendRow(const QString& path);
    void ResetSlotsFrom(int index);
    // The controls a format template keeps, as one value, and back.
    FormatTemplate TemplateNow() const;
    void ShowTemplate(const FormatTemplate& t);
    // The decorations the print would draw now (frame of the last layout, options ticked).
    PrintSettings DecorationSettings() const;
    // The pictures at the places of a refresh made now, for the print.
    PrintOrder PrintOrderNow();
    // The print's progress window, Escape, repaints and resolution.
    PrintHooks PrintHooksNow();
    void ShowPrintReport(const PrintReport& report);

    PrinterDevice* m_printer;
    bool m_closing = false; // being destroyed: no handler runs any more
    Catalogue m_catalogue;
    std::array<PreviewSlot, MaxPictures> m_slots;
    PageGeometry m_geometry;
    PreviewTransform m_preview;
    // Thumbnail bitmaps of slots that were hidden, for the next slots shown to reuse.
    static constexpr std::size_t kSpareThumbnails = 64;
    std::vector<QImage> m_spareThumbnails;
    quint16 m_lastKey = 0;
    SplashScreen* m_splash = nullptr;
    ColorDialog* m_colorDialog = nullptr;
    const ColorCorrection* m_correction; // the colour dialog's, or a neutral one
    int m_previewNext = 0; // next slot of a corrected-preview refresh
    bool m_previewPending = false;
    QWidget* m_client;
    int m_viewPanelWidth = MinViewPanelWidth;
    LayoutResult m_layout;
    bool m_refreshing = false;
    bool m_loading = false; // a batch is loading: adding and removing wait until it ends
    bool m_printing = false; // a print job runs: a second one is not started
    bool m_quitRequested = false; // closed during a print or load: ends it, then closes
    PrintProgressWindow* m_progress = nullptr;
    PrintOptionsWindow* m_options = nullptr;
    std::unique_ptr<PrintReport> m_lastPrint;
};
