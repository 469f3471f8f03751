// Number texts under a German locale, whose decimal point is ','. Both the C library's locale and
// Qt's default locale are set to German; where the machine has no German C locale, one is built
// with localedef into a temporary folder. The helpers and the edits must still write and read '.'.
#include "core/layout/formatsettings.h"
#include "core/text/numbertext.h"
#include "core/text/texthelpers.h"
#include "edittesting.h"
#include "ui/controls/intedit.h"
#include "ui/controls/realedit.h"
#include "ui/controls/timeedit.h"

#include <QAbstractButton>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

bool CLocaleUsesComma()
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    return QString::fromLatin1(buf) == QStringLiteral("1,5");
}

// Makes the C library's locale German. False when neither the system nor localedef has one.
bool SetGermanCLocale(std::unique_ptr<QTemporaryDir>& built)
{
    qputenv("LANG", "de_DE.UTF-8");
    qputenv("LC_ALL", "de_DE.UTF-8");
    if (std::setlocale(LC_ALL, "") && CLocaleUsesComma())
        return true;
    built = std::make_unique<QTemporaryDir>();
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
        { QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
            QStringLiteral("UTF-8"), built->filePath(QStringLiteral("de_DE.UTF-8")) });
    if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0)
        return false;
    qputenv("LOCPATH", built->path().toLocal8Bit());
    return std::setlocale(LC_ALL, "") && CLocaleUsesComma();
}

class GermanLocaleTest : public EditWindowTest
{
protected:
    static void SetUpTestSuite()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        s_cGerman = SetGermanCLocale(s_built);
    }

    static void TearDownTestSuite()
    {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
        s_built.reset();
    }

    static bool s_cGerman;
    static std::unique_ptr<QTemporaryDir> s_built;
};

bool GermanLocaleTest::s_cGerman = false;
std::unique_ptr<QTemporaryDir> GermanLocaleTest::s_built;

} // namespace

TEST_F(GermanLocaleTest, TheLocaleReallyUsesAComma)
{
    EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1,5"));
    if (!s_cGerman) {
        // Still meaningful for Qt; the C library part could not be set up on this machine.
        RecordProperty("c_locale", "no German C locale available; checked under Qt's only");
        std::fprintf(stderr, "note: no German C locale could be set; Qt's locale is German\n");
    }
}

TEST_F(GermanLocaleTest, HelpersWriteAndReadAPoint)
{
    EXPECT_EQ(FloatToFixed(1.5, 5, 2), QStringLiteral(" 1.50"));
    EXPECT_EQ(FloatToFixed(0.125, 0, 2), QStringLiteral("0.13"));
    EXPECT_EQ(FloatToFixed(-1234567.25, 0, 1), QStringLiteral("-1234567.3"));
    EXPECT_EQ(StrToFloatOrZero(QStringLiteral("1.5")), 1.5);
    EXPECT_EQ(StrToFloatOrZero(QStringLiteral("2.5e-1")), 0.25);
    EXPECT_EQ(StrToFloatOrZero(QStringLiteral("1,5")), 0);
    EXPECT_TRUE(IsNumber(QStringLiteral("1.5")));
    EXPECT_FALSE(IsNumber(QStringLiteral("1,5")));
    EXPECT_EQ(StrToIntRound(QStringLiteral("2.5")), 2);
    EXPECT_EQ(RealEditText(1e40, 1), QStringLiteral("1.0E+40"));
    EXPECT_EQ(RealEditText(70, -1), QStringLiteral("7E+01"));
    EXPECT_EQ(TimeEditText(7.5 / 24), QStringLiteral("07:30"));
    // The format presets round lengths as the one-decimal edits do.
    EXPECT_EQ(RoundToEditDecimal(0.25), 0.3);
    EXPECT_EQ(RoundToEditDecimal(91.2857), 91.3);
}

TEST_F(GermanLocaleTest, EditsWriteAndReadAPoint)
{
    auto* real = Add<RealEdit>();
    TypeOver(real, QStringLiteral("5,5"));
    Leave(real);
    EXPECT_EQ(real->text(), QStringLiteral("5.5"));
    TypeOver(real, QStringLiteral("5.55"));
    Leave(real);
    EXPECT_EQ(real->text(), QStringLiteral("5.5"));
    real->SetValue(1234.5);
    EXPECT_EQ(real->text(), QStringLiteral("1234.5"));

    auto* spin = Add<RealSpinEdit>();
    spin->SetIncrement(0.5);
    spin->setText(QStringLiteral("1.2"));
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin->text(), QStringLiteral("1.5"));

    auto* ints = Add<IntEdit>();
    ints->SetValue(1234567);
    EXPECT_EQ(ints->text(), QStringLiteral("1234567"));

    auto* time = Add<TimeEdit>();
    TypeOver(time, QStringLiteral("7.30"));
    Leave(time);
    EXPECT_EQ(time->text(), QStringLiteral("07:30"));
}
