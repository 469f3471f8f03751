#pragma once
// The main window: the catalogue of up to 500 pictures (list, slots, thumbnail stores), the
// preview of the selected sheet, and the picture-format, option and margin inputs. Lengths are mm
// on the paper; preview positions are pixels of the preview panel.
#include "core/base/virtualkey.h"
#include "core/catalogue/thumbnailstore.h"
#include "core/layout/formatpresets.h"
#include "core/layout/pagegeometry.h"
#include "core/layout/pagelayout.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class PrinterDevice;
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
class RealSpinEdit;
class ShapeItem;
class SplashScreen;
class PrintProgressWindow;
class PrintOptionsWindow;
struct PrintReport;

// The splash has not been shown yet (shown once, at the main window's first activation).
extern bool SplashPending;

// One catalogue slot: slot i is list row i.
struct PreviewSlot {
    QString FileName;
    ImageItem* Preview = nullptr; // the thumbnail, stretched to the picture's rectangle
    LabelItem* NameLabel = nullptr; // file name inside the picture's lower-left corner
    ShapeItem* CellShape = nullptr; // grey outline of the cell (picture plus frame band)
    ShapeItem* FrameShape = nullptr; // black outline of the picture plus its frame
    bool ShownRotated = false; // orientation of the thumbnail Preview holds
    bool Rotated = false; // turned by 90 degrees to match the format's orientation
    int PixelWidth = 0;
    int PixelHeight = 0;
    double Ratio = 0; // oriented ratio of the picture
    double PicLeft = 0; // place on the paper, mm from its top-left corner
    double PicTop = 0;
    double PicWidth = 0;
    double PicHeight = 0;
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int MaxPictures = 500;
    static constexpr int MinWidth = 520;
    static constexpr int MinHeight = 474;
    static constexpr int MinViewPanelWidth = 209;
    static constexpr int MinListWidth = 135;
    static constexpr int Panel1Width = 166;

    // Printer may be null (no printer at all): the geometry then stays empty.
    explicit MainWindow(PrinterDevice* printer, QWidget* parent = nullptr);
    ~MainWindow() override;

    void SetSplash(SplashScreen* splash) { m_splash = splash; }
    // The progress and print options windows of the print.
    void SetPrintWindows(PrintProgressWindow* progress, PrintOptionsWindow* options);

    // Returns the last key code pressed and clears it (Escape polls of long operations).
    quint16 TakeLastKey();
    quint16* LastKeyField() { return &FLastKey; }

    // Window rules, public for the tests.
    void FormActivate();
    void FormKeyDown(quint16 key);
    int FormCanResize(int newWidth, int oldWidth); // returns the preview panel's new width
    void FormResize();
    bool Splitter1CanResize(int newSize);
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
    // The result of the last refresh: the print places pictures by it.
    const LayoutResult& Layout() const { return m_layout; }

    // Picture-format rules on the inputs (run on leaving a field and on each spin step).
    void EDBreiteChange();
    void EDHoeheChange();
    void EDFrameExit();
    void SpinPositiv(RealSpinEdit* sender);
    void CBCenterClick();

    // Adding and removing pictures.
    void BildZufuegenClick();
    void DropTargetDrop(const QStringList& files);
    void LoadImages(int first, int last);
    void Bilderlschen1Click();
    void ListViewKeyDown(quint16 key);
    // Runs the picture-open dialog and returns the chosen files (tests replace it).
    std::function<QStringList()> OpenPicturesDialog;
    int PictureCount() const;

    // Printing.
    void BTPrintClick();
    void BTPrinterSetupClick();
    void DruckAufloesungClick();
    // The output resolution in dpi ("Druck-Optionen"), and setting it.
    int OutputResolution() const;
    void SetOutputResolution(int dpi);
    // Instead of the progress window: each step of the print as one line (batch printing).
    std::function<void(const QString&)> ProgressLine;
    // How the last print went; null before the first.
    const PrintReport* LastPrintReport() const { return m_lastPrint.get(); }
    bool Printing() const { return m_printing; }

    void Info1Click();
    void Panel1DblClick();
    void Ende1Click();
    void HilfeClick();

    // State, read by the layout, the print and the tests.
    std::array<PreviewSlot, MaxPictures> FSlots;
    std::unique_ptr<ThumbnailStore> FThumbs;
    std::unique_ptr<ThumbnailStore> FThumbsRotated;
    bool FClosing = false;
    double FRatio = 1.0;
    PageGeometry FGeometry;
    double FScaleX = 0, FScaleY = 0;
    int FPreviewLeft = 0, FPreviewTop = 0, FPreviewWidth = 0, FPreviewHeight = 0;
    int FPerPage = 0;
    int FPageCount = 1;
    quint16 FLastKey = 0;

    // Controls, named as the window shows them.
    GraphicPanel* ViewPanel;
    QWidget* Splitter1;
    QTreeWidget* ListView;
    QWidget* Panel1;
    QTabBar* Tabs;
    ShapeItem* ViewShape;
    ShapeItem* PrintShape;
    ShapeItem* PageFrameShape;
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
    QCheckBox* CBColourCorrect;
    QCheckBox* CBPrintCutMarks;
    QCheckBox* CBPrintNames;
    RealSpinEdit* NameSize;
    QPushButton* BTAutoFormat;
    QPushButton* BtAutoFrame;
    QPushButton* BTColour;
    QPushButton* BTPrinterSetup;
    QPushButton* BTPrint;

    // Menu entries, by the menu's texts.
    QMenu* MenuDatei;
    QMenu* MenuBildformat;
    QMenu* MenuDruckseite;
    QMenu* MenuHilfe;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    QWidget* CreatePanel1();
    void CreateSlots();
    void ConnectInputs();
    void LayoutClient();
    QStringList RunOpenDialog();
    bool AppendItem(const QString& path);
    void RemoveItemsFrom(int index);
    void RemoveItem(int index);
    void RenumberFrom(int index);

    PrinterDevice* m_printer;
    SplashScreen* m_splash = nullptr;
    QWidget* m_client;
    int m_viewPanelWidth = MinViewPanelWidth;
    LayoutResult m_layout;
    bool m_refreshing = false;
    bool m_loading = false;
    bool m_printing = false; // a print job runs: a second one is not started
    PrintProgressWindow* m_progress = nullptr;
    PrintOptionsWindow* m_options = nullptr;
    std::unique_ptr<PrintReport>
        m_lastPrint; // a batch is loading: adding and removing wait until it ends
};
