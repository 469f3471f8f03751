// "kelvora FILE...": the start-up the program runs fills the catalogue with the named pictures,
// as a drop from the file manager would (relative names from the working folder; files that are
// missing or no pictures left out).
#include "app/startup.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTimer>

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
                for (int i = 0; i < form.Pictures().Count(); ++i)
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
    EXPECT_EQ(RunWindows({}, [&count](MainWindow& form) { count = form.Pictures().Count(); }), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(StartupTest, TwelvePicturesLoadWhileTheSplashShows)
{
    QStringList files;
    for (int k = 0; k < 12; ++k) {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(QColor(20 * k, 90, 160));
        files << PathOf(QStringLiteral("bild%1.jpg").arg(k));
        ASSERT_TRUE(picture.save(files.back(), "JPEG"));
    }
    ScriptedMessages messages;
    QElapsedTimer clock;
    clock.start();
    int count = -1;
    qint64 elapsed = -1;
    bool splashShown = false;
    RunWindows(files, [&](MainWindow& form) {
        // The splash may wait for the first activation; it must not hold up the pictures.
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("SplashScreen"))
                splashShown = w->isVisible();
        count = form.Pictures().Count();
        elapsed = clock.elapsed();
    });
    EXPECT_EQ(count, 12);
    EXPECT_TRUE(splashShown);
    EXPECT_LT(elapsed, 1000);
}

TEST_F(StartupTest, ClosingTheMainWindowEndsTheLoopWithOtherWindowsOpen)
{
    MainWindow form(nullptr);
    PrintOptionsWindow options;
    QWidget other; // e.g. the colour dialog or the help, shown beside the main window
    EndProgramWhenClosed(form);
    form.show();
    options.show();
    other.show();
    QTimer::singleShot(0, &form, &QWidget::close);
    // Should the loop go on, it ends with 1 after five seconds.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(options.isVisible());
    EXPECT_FALSE(other.isVisible());
}
