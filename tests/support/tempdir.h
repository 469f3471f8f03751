#pragma once
// A fresh temporary folder per test, removed with everything in it afterwards.
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TempDirTest : public ::testing::Test
{
protected:
    // Removes the folder by the bytes of its entries' names: QTemporaryDir goes through text and
    // leaves behind any file whose name is not UTF-8 (such as a Latin-1 "\xc4pfel.jpg").
    ~TempDirTest() override;

    // Full path of Name inside the test's folder.
    QString PathOf(const QString& name) const;
    // Writes Bytes to Name inside the folder and returns the full path.
    QString WriteFile(const QString& name, const QByteArray& bytes) const;

    QTemporaryDir dir;
};
