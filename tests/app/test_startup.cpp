// "kelvora FILE...": the start-up the program runs fills the catalogue with the named pictures,
// as a drop from the file manager would (relative names from the working folder; files that are
// missing or no pictures left out).
#include "app/startup.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "ui/windows/mainwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace
{
class StartupTest : public TempDirTest
{
protected:
    void SetUp() override { previousDir = QDir::currentPath(); }
    void TearDown() override { QDir::setCurrent(previousDir); }
    QString previousDir;
};
} // namespace

TEST_F(StartupTest, PicturesNamedOnTheCommandLineFillTheCatalogue)
{
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(PathOf(QStringLiteral("a.jpg")), "JPEG"));
    ASSERT_TRUE(picture.transformed(QTransform().rotate(90))
                    .save(PathOf(QStringLiteral("b c.png")), "PNG"));
    WriteFile(QStringLiteral("notiz.txt"), "kein Bild");
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    ScriptedMessages messages;
    QStringList catalogue;
    const int status
        = RunWindows({ QStringLiteral("a.jpg"), QStringLiteral("fehlt.jpg"),
                         QStringLiteral("notiz.txt"), PathOf(QStringLiteral("b c.png")) },
            [&catalogue](MainWindow& form) {
                for (int i = 0; i < form.PictureCount(); ++i)
                    catalogue << form.Pictures().At(i).FileName;
            });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(catalogue,
        QStringList({ QFileInfo(PathOf(QStringLiteral("a.jpg"))).absoluteFilePath(),
            QFileInfo(PathOf(QStringLiteral("b c.png"))).absoluteFilePath() }));
    // The files left out are named in the one message at the end of loading.
    ASSERT_EQ(messages.infos.size(), 1) << messages.all.join('\n').toStdString();
    EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("fehlt.jpg\": Datei nicht gefunden")));
    EXPECT_TRUE(
        messages.infos[0].contains(QStringLiteral("notiz.txt\": kein bekanntes Bildformat")));
}

TEST_F(StartupTest, WithoutFilesTheCatalogueStartsEmpty)
{
    int count = -1;
    EXPECT_EQ(RunWindows({}, [&count](MainWindow& form) { count = form.PictureCount(); }), 0);
    EXPECT_EQ(count, 0);
}
