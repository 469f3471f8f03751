#include "support/tempdir.h"

#include <QFile>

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
