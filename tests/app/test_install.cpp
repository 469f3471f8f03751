// "cmake --install" of the build: the program, its desktop entry (valid, with the picture types
// and "Exec=kelvora %F") and its icon at the standard places under a fresh prefix.
#include "support/pdftools.h"
#include "support/tempdir.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

class InstallTest : public TempDirTest
{
};

namespace
{
// Runs Program with Args; its standard output, or a null string when it fails. Packing and
// checking a package take longer than RunTool allows on a busy machine.
QString RunSlowTool(const QString& program, const QStringList& args, const QString& tempDir)
{
    QProcess p;
    // Its temporary files go where the test's own go, and are removed with them (lintian
    // leaves a folder of its own behind otherwise).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tempDir);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString()
                      << p.readAllStandardOutput().toStdString();
        return QString();
    }
    // Not null also when the tool says nothing, as lintian does for a clean package.
    return QStringLiteral("") + QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

TEST_F(InstallTest, InstallsProgramDesktopEntryAndIcon)
{
    const QString prefix = PathOf(QStringLiteral("prefix"));
    ASSERT_FALSE(RunTool(QStringLiteral(CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(KELVORA_BUILD_DIR),
            QStringLiteral("--prefix"), prefix })
                     .isNull());
    const QFileInfo program(prefix + QStringLiteral("/bin/kelvora"));
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    const QString entry
        = prefix + QStringLiteral("/share/applications/org.kelvora.Kelvora.desktop");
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

// What a desktop expects besides the program: the AppStream data software centres list it by
// (valid), the German manual page, the bash completion, and Debian's changelog and copyright.
TEST_F(InstallTest, InstallsAppStreamDataManualPageAndCompletion)
{
    const QString prefix = PathOf(QStringLiteral("prefix"));
    ASSERT_FALSE(RunTool(QStringLiteral(CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(KELVORA_BUILD_DIR),
            QStringLiteral("--prefix"), prefix })
                     .isNull());
    for (const char* file : { "share/man/man1/kelvora.1.gz",
             "share/bash-completion/completions/kelvora", "share/doc/kelvora/changelog.gz",
             "share/doc/kelvora/copyright", "share/metainfo/org.kelvora.Kelvora.metainfo.xml" })
        EXPECT_TRUE(QFileInfo(prefix + u'/' + QLatin1String(file)).isFile()) << file;
    if (QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "appstreamcli missing: scripts/setup.sh installs appstream";
        GTEST_SKIP() << "appstreamcli missing; scripts/setup.sh installs it";
    }
    EXPECT_FALSE(RunTool(QStringLiteral("appstreamcli"),
        { QStringLiteral("validate"), QStringLiteral("--no-net"),
            prefix + QStringLiteral("/share/metainfo/org.kelvora.Kelvora.metainfo.xml") })
                     .isNull());
}

// The Debian package holds exactly the installed files under /usr, depends on the libraries
// the program links, and lintian finds no error in it.
TEST_F(InstallTest, DebianPackageHoldsTheProgramsFilesAndPassesLintian)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
        GTEST_SKIP() << "no dpkg-deb or dpkg-shlibdeps: not a Debian system";
    const QString out = PathOf(QStringLiteral("package"));
    ASSERT_FALSE(RunSlowTool(QStringLiteral(CPACK_COMMAND),
        { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out,
            QStringLiteral("--config"),
            QStringLiteral(KELVORA_BUILD_DIR) + QStringLiteral("/CPackConfig.cmake") },
        dir.path())
                     .isNull());
    const QString deb = out + QStringLiteral("/kelvora_") + QStringLiteral(KELVORA_VERSION_TEXT)
        + QStringLiteral("_amd64.deb");
    ASSERT_TRUE(QFileInfo(deb).isFile()) << deb.toStdString();
    const QString files = RunTool(QStringLiteral("dpkg-deb"), { QStringLiteral("-c"), deb });
    for (const char* file :
        { "./usr/bin/kelvora", "./usr/share/applications/org.kelvora.Kelvora.desktop",
            "./usr/share/metainfo/org.kelvora.Kelvora.metainfo.xml",
            "./usr/share/man/man1/kelvora.1.gz", "./usr/share/bash-completion/completions/kelvora",
            "./usr/share/icons/hicolor/scalable/apps/kelvora.svg" })
        EXPECT_TRUE(files.contains(QLatin1String(file))) << file;
    EXPECT_FALSE(files.contains(QLatin1String("test_"))) << "test programs are not shipped";
    const QString control = RunTool(QStringLiteral("dpkg-deb"), { QStringLiteral("-f"), deb });
    for (const char* dependency : { "libqt6widgets6", "libcups2", "libjpeg62-turbo" })
        EXPECT_TRUE(control.contains(QLatin1String(dependency))) << dependency;
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "lintian missing: scripts/setup.sh installs it";
        GTEST_SKIP() << "lintian missing; scripts/setup.sh installs it";
    }
    EXPECT_FALSE(RunSlowTool(QStringLiteral("lintian"),
        { QStringLiteral("--fail-on"), QStringLiteral("error"), deb }, dir.path())
                     .isNull())
        << "lintian reports errors in " << deb.toStdString();
}
