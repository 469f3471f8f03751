// "cmake --install" of the build: the program, its desktop entry (valid, with the picture types
// and "Exec=kelvora %F") and its icon at the standard places under a fresh prefix.
#include "support/pdftools.h"
#include "support/tempdir.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

class InstallTest : public TempDirTest
{
};

TEST_F(InstallTest, InstallsProgramDesktopEntryAndIcon)
{
    const QString prefix = PathOf(QStringLiteral("prefix"));
    ASSERT_FALSE(RunTool(QStringLiteral(CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(KELVORA_BUILD_DIR),
            QStringLiteral("--prefix"), prefix })
                     .isNull());
    const QFileInfo program(prefix + QStringLiteral("/bin/kelvora"));
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    const QString entry = prefix + QStringLiteral("/share/applications/kelvora.desktop");
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=kelvora %F\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=kelvora\n")));
    for (const char* type : { "image/jpeg;", "image/png;", "image/tiff;", "image/bmp;" })
        EXPECT_TRUE(text.contains(QLatin1String(type))) << type;
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/kelvora.svg"))
                    .isFile());
    const QImage png(prefix + QStringLiteral("/share/icons/hicolor/256x256/apps/kelvora.png"));
    EXPECT_EQ(png.size(), QSize(256, 256));

    // The entry as file managers' menus read it (desktop-file-utils, from scripts/setup.sh).
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "desktop-file-validate missing: scripts/setup.sh installs desktop-file-utils";
        GTEST_SKIP() << "desktop-file-validate missing; scripts/setup.sh installs it";
    }
    EXPECT_FALSE(RunTool(QStringLiteral("desktop-file-validate"), { entry }).isNull())
        << "desktop-file-validate rejects " << entry.toStdString();
}
