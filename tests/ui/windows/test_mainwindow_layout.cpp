#include "core/print/printjob.h"
#include "support/fakeprinter.h"
#include "support/mainwindowparts.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "support/testpictures.h"
#include "ui/controls/graphiccontrols.h"
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{
class LayoutWindowTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        form.resize(900, 700);
        form.show();
    }

    // Count pictures of Width x Height pixels, each filled with its own colour.
    void AddPictures(int count, int width = 30, int height = 20)
    {
        QStringList files;
        for (int k = 0; k < count; ++k) {
            QImage img(width, height, QImage::Format_RGB32);
            img.fill(QColor(200, 40 + k, 40));
            files << PathOf(QStringLiteral("pic%1.png").arg(k));
            img.save(files.back());
        }
        form.SetFileDialogs({ .OpenPictures = [files] { return files; } });
        form.AddPictures();
    }

    int VisibleSlots() const
    {
        int visible = 0;
        for (int i = 0; i < MainWindow::MaxPictures; ++i)
            visible += form.Preview().Slot(i).Preview->Visible();
        return visible;
    }

    FakePrinter printer;
    MainWindow form { &printer };
    MainWindowParts ui { form };
};
} // namespace

TEST_F(LayoutWindowTest, PresetFromMenuPacksEightPerSheet)
{
    ScriptedMessages messages;
    AddPictures(9);
    ui.Choose("Bildformat", "8x (10 x 7)");
    EXPECT_EQ(ui.EDBreite->Value(), 100.0);
    EXPECT_EQ(ui.EDHoehe->Value(), 70.0);
    EXPECT_FALSE(ui.CBFrame->isChecked());
    for (RealSpinEdit* margin : { ui.PFtop, ui.PFleft, ui.PFright, ui.PFbottom })
        EXPECT_NEAR(margin->Value(), 4.0, 1e-9);
    EXPECT_EQ(form.Layout().PerPage, 8);
    EXPECT_EQ(ui.Tabs->count(), 2);
    EXPECT_EQ(VisibleSlots(), 8);
    EXPECT_EQ(ui.ListView->selectedItems().size(), 8);

    ui.Tabs->setCurrentIndex(1);
    EXPECT_EQ(VisibleSlots(), 1);
    EXPECT_TRUE(form.Preview().Slot(8).Preview->Visible());
    EXPECT_EQ(form.Layout().Pictures[8].Picture.Left, 4.0); // top-left cell of sheet 2
    EXPECT_EQ(form.Layout().Pictures[8].Picture.Top, 4.0);
    EXPECT_TRUE(ui.ListView->topLevelItem(8)->isSelected());
    EXPECT_FALSE(ui.ListView->topLevelItem(0)->isSelected());
}

TEST_F(LayoutWindowTest, FewerPagesSelectTheLastTab)
{
    ScriptedMessages messages;
    ui.Choose("Bildformat", "8x (10 x 7)");
    AddPictures(17);
    ASSERT_EQ(ui.Tabs->count(), 3);
    ui.Tabs->setCurrentIndex(2);
    ASSERT_EQ(ui.ListView->selectedItems().size(), 1); // picture 17, alone on sheet 3
    messages.Answer({ true });
    ui.Choose("Datei", "Bilder löschen");
    EXPECT_EQ(form.Pictures().Count(), 16);
    EXPECT_EQ(ui.Tabs->count(), 2);
    EXPECT_EQ(ui.Tabs->currentIndex(), 1);
    EXPECT_EQ(VisibleSlots(), 8);
}

TEST_F(LayoutWindowTest, APageTabShowsItsRowsInTheList)
{
    ScriptedMessages messages;
    ui.Choose("Bildformat", "8x (10 x 7)");
    AddPictures(40);
    form.resize(form.minimumSize()); // a short list: most rows lie outside it
    QApplication::processEvents();
    ASSERT_EQ(ui.Tabs->count(), 5);
    // The visible rows of the list.
    auto shown = [this](int row) {
        const QRect item = ui.ListView->visualItemRect(ui.ListView->topLevelItem(row));
        return item.top() >= 0 && item.bottom() < ui.ListView->viewport()->height();
    };
    for (const int page : { 4, 0, 2 }) {
        SCOPED_TRACE(page);
        QTest::mouseClick(ui.Tabs, Qt::LeftButton, {}, ui.Tabs->tabRect(page).center());
        ASSERT_EQ(ui.Tabs->currentIndex(), page);
        const int first = 8 * page;
        EXPECT_TRUE(ui.ListView->topLevelItem(first)->isSelected());
        EXPECT_TRUE(shown(first));
    }
}

TEST_F(LayoutWindowTest, NamesFollowTheTickAtOnce)
{
    AddPictures(2);
    ui.CBPrintNames->click();
    EXPECT_TRUE(form.Preview().Slot(0).Decorations->Visible());
    EXPECT_EQ(form.Preview().Slot(0).Decorations->Caption(), QStringLiteral("pic0.png"));
    ui.CBPrintNames->click();
    EXPECT_FALSE(form.Preview().Slot(0).Decorations->Visible());
}

// Cut marks and names on the preview lie at the millimetres where the print puts them: the
// print's device rectangles (at the printer's resolution) and the preview's painted pixels
// (at its scale) are compared in mm on the paper, within a preview pixel.
TEST_F(LayoutWindowTest, DecorationsOnThePreviewLieWhereThePaperHasThem)
{
    AddPictures(2, 30, 40);
    ui.CBFrame->setChecked(true);
    ui.EDFrame->SetValue(8); // wider than the 4 mm name plus 0.6: the name goes below
    ui.CBPrintCutMarks->click();
    ui.CBPrintNames->click();
    ASSERT_TRUE(form.Preview().Slot(0).Decorations->Visible());
    const QImage shot = ui.ViewPanel->grab().toImage();
    // The decorations alone: on the panel the marks lie on the frame's own outline.
    QImage marks(ui.ViewPanel->size(), QImage::Format_RGB32);
    marks.fill(Qt::white);
    QPainter painter(&marks);
    form.Preview().Slot(0).Decorations->Paint(painter);
    painter.end();
    const PreviewTransform& t = form.Preview().Scale();
    const PageGeometry& g = form.Geometry();
    const PictureLayout& place = form.Layout().Pictures[0];
    const PrintRects paper = DeviceRectsFor(g, place.Picture, form.Layout().FrameMM);
    auto paperX = [&](int px) { return (px + g.OffsetXPx) / g.DotsPerMMX; };
    auto paperY = [&](int px) { return (px + g.OffsetYPx) / g.DotsPerMMY; };
    auto previewX = [&](int px) { return (px - t.Left) / t.ScaleX; };
    auto previewY = [&](int px) { return (px - t.Top) / t.ScaleY; };
    auto dark = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 100; };
    auto mark = [&](int x, int y) { return qGray(marks.pixel(x, y)) < 100; };

    // The cut mark's corner: the darkest pixel near the frame's top-left corner on the paper.
    const int cx = t.Left + int(paperX(paper.Frame.Left) * t.ScaleX);
    const int cy = t.Top + int(paperY(paper.Frame.Top) * t.ScaleY);
    bool found = false;
    for (int y = cy - 1; y <= cy + 1 && !found; ++y)
        for (int x = cx - 1; x <= cx + 1 && !found; ++x)
            if (mark(x, y) && mark(x + 2, y) && mark(x, y + 2)) {
                found = true;
                EXPECT_NEAR(previewX(x), paperX(paper.Frame.Left), 1.5 / t.ScaleX);
                EXPECT_NEAR(previewY(y), paperY(paper.Frame.Top), 1.5 / t.ScaleY);
            }
    EXPECT_TRUE(found) << "no cut mark at the frame's top-left corner";

    // The name: text below the picture, in the frame band, none inside the picture's corner.
    const int nameTopMM = paperY(paper.Picture.Bottom) + 0.5;
    const int below = t.Top + int((nameTopMM + 1.5) * t.ScaleY);
    const int left = t.Left + int(paperX(paper.Picture.Left) * t.ScaleX);
    int inkBelow = 0;
    for (int x = left; x < left + 30; ++x)
        for (int y = below - 3; y <= below + 3; ++y)
            inkBelow += dark(x, y);
    EXPECT_GT(inkBelow, 5) << "no name below the picture";
    shot.save(QStringLiteral("preview-decorations.png"));
}

TEST_F(LayoutWindowTest, FormatThatFitsNowhereSaysSoOnTheSheet)
{
    AddPictures(20);
    ASSERT_GT(ui.Tabs->count(), 1);
    EXPECT_FALSE(form.Preview().NoFitLabel().Visible());
    ui.EDBreite->SetValue(500);
    ui.EDBreite->Update();
    EXPECT_EQ(form.Layout().PerPage, 0);
    EXPECT_EQ(VisibleSlots(), 0);
    EXPECT_EQ(ui.Tabs->count(), 1);
    EXPECT_TRUE(form.Preview().NoFitLabel().Visible());
    EXPECT_EQ(
        form.Preview().NoFitLabel().Caption(), QStringLiteral("Bildformat größer als Druckseite"));
    const QRect paper(form.Preview().Scale().Left, form.Preview().Scale().Top,
        form.Preview().Scale().Width, form.Preview().Scale().Height);
    EXPECT_TRUE(paper.contains(form.Preview().NoFitLabel().BoundsRect())) << "on the sheet, whole";
    // Ink where the words are.
    const QImage shot = ui.ViewPanel->grab().toImage();
    int dark = 0;
    const QRect words = form.Preview().NoFitLabel().BoundsRect();
    for (int x = words.left(); x <= words.right(); ++x)
        dark += qGray(shot.pixel(x, words.center().y())) < 128;
    EXPECT_GT(dark, 10);

    ui.EDBreite->SetValue(70);
    ui.EDBreite->Update();
    EXPECT_FALSE(form.Preview().NoFitLabel().Visible());
    EXPECT_GT(ui.Tabs->count(), 1);
}

TEST_F(LayoutWindowTest, AutoFormatNeedsAPicture)
{
    ScriptedMessages messages;
    ui.BTAutoFormat->click();
    EXPECT_EQ(messages.infos, QStringList({ "Es muß mindestens ein Bild geladen sein" }));
    AddPictures(1, 3000, 2000);
    ui.BTAutoFormat->click();
    EXPECT_EQ(ui.EDBreite->Value(), 60.0);
    EXPECT_EQ(ui.EDHoehe->Value(), 90.0);
    EXPECT_DOUBLE_EQ(form.ReadFormat().KeptRatio, 1.5);
}

TEST_F(LayoutWindowTest, SwapTwiceKeepsLockAndFormat)
{
    ui.BTHBConst->setChecked(true);
    ui.Choose("Bildformat", "Quer <-> Hoch");
    EXPECT_EQ(ui.EDBreite->Value(), 90.0);
    EXPECT_EQ(ui.EDHoehe->Value(), 70.0);
    EXPECT_TRUE(ui.BTHBConst->isChecked());
    ui.Choose("Bildformat", "Quer <-> Hoch");
    EXPECT_EQ(ui.EDBreite->Value(), 70.0);
    EXPECT_EQ(ui.EDHoehe->Value(), 90.0);
}

TEST_F(LayoutWindowTest, PreviewDrawsWhereTheArithmeticSays)
{
    AddPictures(1, 300, 200); // a landscape picture, turned in the portrait 70 x 90 format
    const PreviewSlot& slot = form.Preview().Slot(0);
    ASSERT_TRUE(form.Layout().Pictures[0].Rotated);
    const QImage shot = ui.ViewPanel->grab().toImage();

    shot.save(QStringLiteral("preview-grab.png"));
    // The paper is white inside the preview rectangle, and the panel shows around it.
    const int midY = form.Preview().Scale().Top + form.Preview().Scale().Height * 3 / 4;
    EXPECT_EQ(
        QColor(shot.pixel(form.Preview().Scale().Left + form.Preview().Scale().Width / 2, midY)),
        QColor(Qt::white));
    EXPECT_NE(QColor(shot.pixel(form.Preview().Scale().Left - 2, midY)), QColor(Qt::white));
    // The cell's grey outline at its right edge, half way down: the turned picture is
    // narrower than the cell and starts at its left edge.
    const QRect cell = slot.CellShape->BoundsRect();
    EXPECT_EQ(QColor(shot.pixel(cell.right(), cell.center().y())), QColor(128, 128, 128));
    // The picture's own colour in the middle of its rectangle.
    const QRect pic = slot.Preview->BoundsRect();
    const int x = int(form.Layout().Pictures[0].Picture.Left * form.Preview().Scale().ScaleX)
        + form.Preview().Scale().Left;
    EXPECT_EQ(pic.left(), x);
    const QColor middle(shot.pixel(pic.center()));
    EXPECT_NEAR(middle.red(), 200, 2);
    EXPECT_NEAR(middle.green(), 40, 2);
}

// Eight tiny pictures at 130 x 90 on A4: three to a sheet, two more with the sheet turned.
TEST_F(LayoutWindowTest, ResolutionSummaryAndABetterArrangementOffered)
{
    ScriptedMessages messages;
    AddPictures(8, 60, 40);
    ui.EDBreite->SetValue(130);
    ui.EDHoehe->SetValue(90);
    for (RealSpinEdit* margin : { ui.PFtop, ui.PFleft, ui.PFright, ui.PFbottom })
        margin->SetValue(5);
    form.RefreshLayout();
    ASSERT_EQ(ui.Tabs->count(), 3);

    // 60 pixels over 130 mm.
    EXPECT_EQ(ui.ListView->topLevelItem(0)->text(5), QStringLiteral("11"));
    const PreviewSlot& slot = form.Preview().Slot(0);
    EXPECT_TRUE(slot.Warning->Visible());
    EXPECT_EQ(form.Preview().LowResolutionTip(0),
        QStringLiteral("nur 11 ppi bei 130 x 87 mm — für gute Drucke mindestens 150 ppi (besser "
                       "300)"));
    const auto* summary = FindChild<QLabel>(form, "SheetSummary");
    EXPECT_TRUE(summary->text().startsWith(
        QStringLiteral("8 Bilder auf 3 Blatt A4 · 3 je Blatt · Papier genutzt ")))
        << summary->text().toStdString();
    EXPECT_TRUE(summary->text().endsWith(QStringLiteral("kleinste Auflösung 11 ppi (pic0.png)")));

    // Nothing changes until the hint is clicked; then it can be taken back the same way.
    auto* hint = FindChild<QLabel>(form, "ArrangementHint");
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Mit Papier quer: 2 statt 3 Blatt")))
        << hint->text().toStdString();
    EXPECT_EQ(form.Geometry().PaperWidthMM, 210);
    emit hint->linkActivated(QStringLiteral("apply"));
    EXPECT_EQ(form.Geometry().PaperWidthMM, 297);
    EXPECT_EQ(ui.Tabs->count(), 2);
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Zurück zu Papier hoch")));
    emit hint->linkActivated(QStringLiteral("undo"));
    EXPECT_EQ(form.Geometry().PaperWidthMM, 210);
    EXPECT_EQ(ui.Tabs->count(), 3);

    // Large enough pictures carry no sign; a format that fits nowhere gives no summary.
    ui.EDBreite->SetValue(10);
    ui.EDHoehe->SetValue(7);
    form.RefreshLayout();
    EXPECT_FALSE(form.Preview().Slot(0).Warning->Visible());
    ui.EDBreite->SetValue(400);
    form.RefreshLayout();
    EXPECT_TRUE(summary->text().isEmpty());
    EXPECT_TRUE(ui.ListView->topLevelItem(0)->text(5).isEmpty());
}

// The preview's pictures are read at the size the screen shows them once the sheet holds still,
// upright or turned as the thumbnails are, and follow the size when it changes.
TEST_F(LayoutWindowTest, PreviewShowsPicturesReadAtScreenSize)
{
    QImage quarters(1200, 800, QImage::Format_RGB32);
    {
        QPainter p(&quarters);
        p.fillRect(0, 0, 600, 400, Qt::red);
        p.fillRect(600, 0, 600, 400, Qt::green);
        p.fillRect(0, 400, 600, 400, Qt::blue);
        p.fillRect(600, 400, 600, 400, Qt::white);
    }
    const QString path = PathOf(QStringLiteral("viertel.png"));
    ASSERT_TRUE(quarters.save(path));
    form.SetFileDialogs({ .OpenPictures = [path] { return QStringList { path }; } });
    form.AddPictures();
    ASSERT_EQ(form.Pictures().Count(), 1);

    struct Row {
        double widthMM, heightMM;
        bool rotated; // the landscape picture turned into a portrait format
    };
    const Row rows[] = { { 150, 100, false }, { 100, 150, true }, { 120, 80, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.widthMM);
        ui.EDBreite->SetValue(row.widthMM);
        ui.EDHoehe->SetValue(row.heightMM);
        form.RefreshLayout();
        ASSERT_EQ(form.Layout().Pictures[0].Rotated, row.rotated);
        ASSERT_TRUE(QTest::qWaitFor([this] { return form.Preview().SharpSettled(); }, 10000));
        const PreviewSlot& slot = form.Preview().Slot(0);
        const QSize place = slot.Preview->BoundsRect().size() * ui.ViewPanel->devicePixelRatioF();
        ASSERT_GT(place.width(), 150);
        EXPECT_TRUE(slot.ShowsSharp);
        const QImage& shown = slot.Preview->Picture();
        ASSERT_EQ(shown.size(), place);
        QImage thumb;
        form.Pictures().Thumbnails(row.rotated).Get(0, thumb);
        for (const QPointF at : { QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75),
                 QPointF(0.75, 0.75) }) {
            const QColor got
                = shown.pixelColor(int(at.x() * shown.width()), int(at.y() * shown.height()));
            EXPECT_EQ(got, thumb.pixelColor(int(at.x() * 150), int(at.y() * 150)))
                << at.x() << "," << at.y();
        }
    }
    EXPECT_GT(form.Preview().SharpPictures().Bytes(), 0);
    EXPECT_LE(form.Preview().SharpPictures().Bytes(), form.Preview().SharpPictures().Bound());
}

// A long batch shows its first sheet and the list's figures while the rest still loads.
TEST_F(LayoutWindowTest, SheetAndListFillWhilePicturesLoad)
{
    constexpr int kCount = 12;
    int picturesSeen = 0;
    int slotsSeen = 0;
    QString ppiSeen;
    QTimer watch; // runs at every pass of the loading loop's event processing
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int loaded = form.Pictures().Count();
        if (slotsSeen == 0 && loaded > 0 && loaded < kCount && VisibleSlots() > 0) {
            picturesSeen = loaded;
            slotsSeen = VisibleSlots();
            ppiSeen = ui.ListView->topLevelItem(0)->text(5);
        }
    });
    watch.start();
    AddPictures(kCount, 300, 200);
    watch.stop();
    ASSERT_EQ(form.Pictures().Count(), kCount);
    EXPECT_GT(slotsSeen, 0);
    EXPECT_LT(picturesSeen, kCount);
    EXPECT_FALSE(ppiSeen.isEmpty());
}
