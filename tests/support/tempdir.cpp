#include "support/tempdir.h"

#include <QFile>

#include <cstdio>
#include <ftw.h>

namespace
{

// Called for each entry after everything inside it, so a folder is already empty when it comes.
// A failure does not stop the walk: as much as can go, goes.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

} // namespace

TempDirTest::~TempDirTest()
{
    if (!dir.isValid())
        return;
    dir.setAutoRemove(false);
    ::nftw(QFile::encodeName(dir.path()).constData(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

QString TempDirTest::PathOf(const QString& name) const
{
    return dir.filePath(name);
}

QString TempDirTest::WriteFile(const QString& name, const QByteArray& bytes) const
{
    QString path = PathOf(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}
