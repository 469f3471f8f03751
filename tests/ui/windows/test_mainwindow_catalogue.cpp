#include "support/mainwindowparts.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "support/testpictures.h"
#include "ui/controls/graphiccontrols.h"
#include "ui/windows/filedialogs.h"
#include "ui/windows/mainwindow.h"

#include <QDir>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <optional>

namespace
{
class CatalogueTest : public TempDirTest
{
protected:
    // Small PNG pictures whose width tells them apart: picture k is (10 + k) x 8 pixels.
    QStringList MakePictures(int count, const QString& prefix = QStringLiteral("p"))
    {
        QStringList files;
        for (int k = 0; k < count; ++k) {
            QString path = PathOf(QStringLiteral("%1%2.png").arg(prefix).arg(k));
            GreyRamp(10 + k, 8).save(path);
            files << path;
        }
        return files;
    }

    // Captures the list by value, so the dialog function stays valid if it is called after Add has
    // returned.
    void Add(const QStringList& files)
    {
        form.SetFileDialogs({ .OpenPictures = [files] { return files; } });
        form.AddPictures();
    }

    // Runs to the picture count, not the row count, so each picture must already have its row:
    // topLevelItem gives null for a missing one.
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int i = 0; i < form.Pictures().Count(); ++i)
            texts << ui.ListView->topLevelItem(i)->text(column);
        return texts;
    }

    // Every row, slot and thumbnail record describes the same picture.
    void ExpectInStep() const
    {
        const int n = form.Pictures().Count();
        // The counts come first because the loop indexes by them. A failed ASSERT leaves this
        // helper, but the test that called it runs on.
        ASSERT_EQ(form.Pictures().Thumbnails(false).Count(), n);
        ASSERT_EQ(form.Pictures().Thumbnails(true).Count(), n);
        for (int i = 0; i < n; ++i) {
            const QTreeWidgetItem* item = ui.ListView->topLevelItem(i);
            // Column 0 counts from one: index 2 shows "3".
            EXPECT_EQ(item->text(0), QString::number(i + 1));
            EXPECT_EQ(form.Pictures().At(i).FileName, item->text(4));
            // The width serves as the picture's identity: 13 pixels means picture 3 of its batch.
            // A second batch repeats the widths, so the file name is compared as well.
            EXPECT_EQ(QString::number(form.Pictures().At(i).PixelSize.width()), item->text(2));
        }
    }

    MainWindow form { nullptr };
    MainWindowParts ui { form };
};
} // namespace

TEST_F(CatalogueTest, AddedPicturesGetSizesAndThumbnails)
{
    ScriptedMessages messages;
    QStringList files = MakePictures(3);
    // One reject sits between p0 and p1 and the other comes last, so a skipped file must leave no
    // gap in the rows or slots after it.
    files.insert(1, WriteFile(QStringLiteral("notes.txt"), "text"));
    files << PathOf(QStringLiteral("vanished.png"));
    Add(files);
    ASSERT_EQ(form.Pictures().Count(), 3);
    EXPECT_EQ(Column(1), QStringList({ "p0.png", "p1.png", "p2.png" }));
    EXPECT_EQ(Column(2), QStringList({ "10", "11", "12" }));
    EXPECT_EQ(Column(3), QStringList({ "8", "8", "8" }));
    EXPECT_LT(form.Pictures().At(0).Ratio, 0); // landscape
    EXPECT_EQ(form.Preview().Slot(1).Decorations->Caption(), QStringLiteral("p1.png"));
    ExpectInStep();
    // The files left out are named in the one message at the end.
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(
        messages.infos[0].contains(QStringLiteral("notes.txt\": kein bekanntes Bildformat")))
        << messages.infos[0].toStdString();
    EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("vanished.png\": Datei nicht gefunden")));
}

TEST_F(CatalogueTest, BeyondLimitTheFilesLeftOutAreNamedOnce)
{
    // Chosen in the dialog, then dropped: each time the files beyond 500 are named.
    for (bool dropped : { false, true }) {
        SCOPED_TRACE(dropped ? "dropped" : "chosen in the dialog");
        // Made anew in each pass, so the single message expected below belongs to that pass.
        ScriptedMessages messages;
        if (!dropped)
            Add(MakePictures(495));
        ASSERT_GE(form.Pictures().Count(), 495);
        const QStringList more
            = MakePictures(10, dropped ? QStringLiteral("d") : QStringLiteral("q"));
        if (dropped)
            form.AddFiles(more);
        else
            Add(more);
        EXPECT_EQ(form.Pictures().Count(), 500);
        ASSERT_EQ(messages.infos.size(), 1);
        const QString& text = messages.infos[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("Anzahl der Bilder ist auf 500 begrenzt")));
        // In the first pass 495 + 10 overshoots by five, so q0 to q4 fit and q5 to q9 are named.
        // In the second the list is already full, and all ten from d0 on are named.
        for (int k = dropped ? 0 : 5; k < 10; ++k)
            EXPECT_TRUE(text.contains(
                QStringLiteral("%1%2.png\": über der Grenze").arg(dropped ? "d" : "q").arg(k)))
                << text.toStdString();
        ExpectInStep();
    }
    // Index 499 is 495 + 4, the last picture that fitted; the dropped batch must not have
    // displaced it.
    EXPECT_EQ(ui.ListView->topLevelItem(499)->text(1), QStringLiteral("q4.png"));
}

TEST_F(CatalogueTest, EscapeDuringLoadKeepsLoadedPictures)
{
    ScriptedMessages messages;
    ui.ShowInFront();
    Add(MakePictures(2, QStringLiteral("old")));
    // Escape is pressed while the third new file loads: the poll before the fourth sees it.
    QObject::connect(ui.ListView, &QTreeWidget::itemSelectionChanged, &form, [this] {
        // Index 5 is p3's row, behind two old rows and p0 to p2. The thumbnail count of 5 includes
        // the old pictures too. The row may not exist yet when the signal fires, hence the null
        // test.
        QTreeWidgetItem* fourth = ui.ListView->topLevelItem(2 + 3);
        if (fourth && fourth->isSelected() && form.Pictures().Thumbnails(false).Count() == 5)
            ui.PressKey(Qt::Key_Escape);
    });
    // Queued before Add because the question comes up while AddPictures is still running.
    messages.Answer({ true });
    Add(MakePictures(10));
    EXPECT_EQ(messages.questions, QStringList({ "Ladevorgang abbrechen?" }));
    EXPECT_EQ(form.Pictures().Count(), 5);
    EXPECT_EQ(Column(1), QStringList({ "old0.png", "old1.png", "p0.png", "p1.png", "p2.png" }));
    ExpectInStep();
}

TEST_F(CatalogueTest, EscapeAnsweredNoGoesOn)
{
    ScriptedMessages messages;
    ui.ShowInFront();
    QObject::connect(ui.ListView, &QTreeWidget::itemSelectionChanged, &form, [this] {
        if (form.Pictures().Thumbnails(false).Count() == 1)
            ui.PressKey(Qt::Key_Escape);
    });
    messages.Answer({ false });
    Add(MakePictures(4));
    // One key press leads to one question; after the "no" the remaining files load without asking
    // again.
    EXPECT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(form.Pictures().Count(), 4);
    ExpectInStep();
}

TEST_F(CatalogueTest, RemovingClosesGapsInStep)
{
    ScriptedMessages messages;
    Add(MakePictures(5));
    QImage fourth;
    // Record 4 belongs to p4, the last of the five. It is copied before the deletion to compare
    // with the record that takes its new place.
    form.Pictures().Thumbnails(false).Get(4, fourth);
    // Deleting works on the selected rows, so whatever loading left selected is cleared first and
    // just p2 and p3 go.
    ui.ListView->clearSelection();
    ui.ListView->topLevelItem(2)->setSelected(true);
    ui.ListView->topLevelItem(3)->setSelected(true);
    messages.Answer({ true });
    ui.Choose("Datei", "Bilder löschen");
    EXPECT_EQ(Column(0), QStringList({ "1", "2", "3" }));
    EXPECT_EQ(Column(1), QStringList({ "p0.png", "p1.png", "p4.png" }));
    ExpectInStep();
    // The thumbnails moved with their pictures: record 2 is now picture 4's.
    QImage thumb;
    form.Pictures().Thumbnails(false).Get(2, thumb);
    EXPECT_EQ(thumb, fourth);
    EXPECT_EQ(form.Preview().Slot(2).Decorations->Caption(), QStringLiteral("p4.png"));
    // 10 + 4: p4 keeps its own width after moving from index 4 to 2.
    EXPECT_EQ(form.Pictures().At(2).PixelSize.width(), 14);
    EXPECT_EQ(form.Pictures().Count(), 3);
    // Three pictures fill slots 0 to 2, so slot 3 must be hidden, not left showing a removed
    // picture.
    EXPECT_FALSE(form.Preview().Slot(3).Preview->Visible());
}

TEST_F(CatalogueTest, DeleteKeyNeedsASelection)
{
    ScriptedMessages messages;
    Add(MakePictures(2));
    ui.ListView->clearSelection();
    QTest::keyClick(ui.ListView, Qt::Key_Delete);
    EXPECT_TRUE(messages.questions.isEmpty());

    // The menu command asks even with nothing selected, and then removes nothing.
    messages.Answer({ true });
    ui.Choose("Datei", "Bilder löschen");
    EXPECT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(form.Pictures().Count(), 2);

    ui.ListView->topLevelItem(0)->setSelected(true);
    messages.Answer({ false });
    QTest::keyClick(ui.ListView, Qt::Key_Delete);
    EXPECT_EQ(form.Pictures().Count(), 2);
    messages.Answer({ true });
    // Row 0 is not selected again: the selection has to survive the "no" for this second press to
    // remove it.
    QTest::keyClick(ui.ListView, Qt::Key_Delete);
    EXPECT_EQ(form.Pictures().Count(), 1);
    ExpectInStep();
}

TEST_F(CatalogueTest, UnreadableFilesLeaveTheListAndAreNamedOnce)
{
    ScriptedMessages messages;
    QStringList files = MakePictures(2);
    // Both files carry a picture extension, so it is their content that fails: plain text in one,
    // no bytes in the other.
    files.insert(1, WriteFile(QStringLiteral("broken.png"), "not a picture at all"));
    files << WriteFile(QStringLiteral("empty.png"), "");
    Add(files);
    EXPECT_EQ(Column(1), QStringList({ "p0.png", "p1.png" }));
    ExpectInStep();
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("broken.png")));
    EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("empty.png")));
}

TEST_F(CatalogueTest, PicturesAlreadyListedAreAddedAgainOnlyWhenWanted)
{
    const QStringList listed = MakePictures(3);
    const QStringList fresh = MakePictures(2, QStringLiteral("n"));
    // The same file by another spelling of its path.
    const QString sameFile = PathOf(QStringLiteral("./p1.png"));
    struct Row {
        const char* what;
        QStringList added;
        bool dropped;
        std::optional<bool> answer; // none: no question
        QString question;
        int count; // pictures in the list afterwards
    };
    // Counts the pictures already listed, not all those chosen: three of the five in listed +
    // fresh.
    const QString many
        = QStringLiteral("3 Bilder sind schon in der Liste — trotzdem noch einmal zufügen?");
    const QString one
        = QStringLiteral("1 Bild ist schon in der Liste — trotzdem noch einmal zufügen?");
    // Each count starts from the three listed pictures: 3 + 2 new = 5, 3 + 5 = 8, a declined
    // repeat stays at 3, one accepted repeat gives 4.
    const Row rows[] = {
        { "only new pictures: no question", fresh, false, std::nullopt, QString(), 5 },
        { "three again, answered no: only the new ones", listed + fresh, false, false, many, 5 },
        { "three again, answered yes: all of them", listed + fresh, false, true, many, 8 },
        { "one by another path, answered no: nothing", { sameFile }, false, false, one, 3 },
        { "dropped again, answered yes", { listed[0] }, true, true, one, 4 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A window of its own for each row, so that every case starts from exactly three pictures.
        MainWindow window(nullptr);
        window.SetFileDialogs({ .OpenPictures = [&] { return listed; } });
        window.AddPictures();
        ASSERT_EQ(window.Pictures().Count(), 3);
        // Created after the first load, so it records just what the second adding asks.
        ScriptedMessages messages;
        if (r.answer)
            messages.Answer({ *r.answer });
        if (r.dropped) {
            window.AddFiles(r.added);
        } else {
            window.SetFileDialogs({ .OpenPictures = [&] { return r.added; } });
            window.AddPictures();
        }
        EXPECT_EQ(
            messages.questions, r.question.isEmpty() ? QStringList() : QStringList { r.question });
        EXPECT_EQ(window.Pictures().Count(), r.count);
    }
}

TEST_F(CatalogueTest, TheNextPictureDialogStartsInTheFolderOfTheLastChoice)
{
    // Saving an image does not create missing folders, so the folder must exist first.
    QDir(dir.path()).mkpath(QStringLiteral("Urlaub"));
    const QString picture = PathOf(QStringLiteral("Urlaub/strand.png"));
    GreyRamp(12, 8).save(picture);
    ScriptedMessages messages;
    Add({ picture });
    ASSERT_EQ(form.Pictures().Count(), 1);
    // As at the next start: read back from the settings.
    EXPECT_EQ(LastFolder(FileKind::Pictures, QString()), PathOf(QStringLiteral("Urlaub")));
    // The second argument is the fallback for a kind with no stored folder. Getting "-" back shows
    // that choosing pictures left the template folder unset.
    EXPECT_EQ(LastFolder(FileKind::Templates, QStringLiteral("-")), QStringLiteral("-"));
}
