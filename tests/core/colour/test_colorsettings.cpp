// Colour definition files and the saved colour settings: the exact text a save writes, what a
// load brings back through the dialog's rules, and the files a load must refuse or read leniently.
#include "core/colour/colordialogmodel.h"
#include "core/settings/settingsstore.h"
#include "support/qstringprinter.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// Builds the text a save of an untouched model must produce, key order included, because the test
// compares the whole file byte for byte. Adding, renaming or reordering a saved key means changing
// this text and the size checked beside it.
QByteArray DefaultFileText()
{
    QByteArray text = "[ColorDLG]\r\n"
                      "SBYSat=100\r\nSBGSat=100\r\nSBCSat=100\r\nSBBSat=100\r\nSBMSat=100\r\n"
                      "RBTiefen=0\r\nRBMitten=0\r\nRBHoehen=1\r\nRBall=0\r\n"
                      "SBRSat=100\r\n"
                      "RER=1.00\r\nREY=1.00\r\nREG=1.00\r\nREC=1.00\r\nREB=1.00\r\nREM=1.00\r\n"
                      "CBKoppel1=0\r\nSBhighOff=0\r\nSBlowOff=0\r\n"
                      "SBRgamma=0\r\nSBGgamma=0\r\nSBBgamma=0\r\nCBGammaAll=0\r\n"
                      "SBRKontrast=0\r\nSBGKontrast=0\r\nSBBKontrast=0\r\nCBKontrastAll=0\r\n"
                      "\r\n"
                      "[]\r\nCP1X=240\r\nCP1Y=90\r\nCP2X=80\r\nCP2Y=90\r\n";
    // Writes the 6 x 7 factor table row by row, sf00 to sf56. The number is padded to five
    // characters, hence the blank after '='; each line is 12 bytes with its line end, 504 for the
    // 42 cells.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column)
            text += QStringLiteral("sf%1%2= 1.00\r\n").arg(row).arg(column).toLatin1();
    // The last section ends in an empty line too, just as the one before it does.
    return text + "\r\n";
}

// Opened without QIODevice::Text, so CR LF reaches the comparison unchanged. A file that cannot be
// opened gives an empty array, which then fails the comparison instead of crashing the test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares bit for bit, with no tolerance. This is stricter than ==: 0.0 and -0.0 count as
// different, so a lost or gained sign shows up as well.
bool SameTable(const ColorCorrection& a, const ColorCorrection& b)
{
    return std::memcmp(a.SatFactors, b.SatFactors, sizeof a.SatFactors) == 0;
}

// Exact comparison of the four values of each of the three channels; a difference in one field is
// enough for false.
bool SameCurves(const ColorCorrection& a, const ColorCorrection& b)
{
    for (int k = 0; k < 3; ++k)
        if (a.Curves[k].BlackPoint != b.Curves[k].BlackPoint
            || a.Curves[k].WhitePoint != b.Curves[k].WhitePoint
            || a.Curves[k].Gamma != b.Curves[k].Gamma
            || a.Curves[k].Contrast != b.Curves[k].Contrast)
            return false;
    return true;
}

// True when choosing "Alle" asks again, as it does once no file is being read any more. Leaves
// "Lichter" checked.
bool AlleAsks(ColorDialogModel& model)
{
    // Moves the selection away from "Alle" first. After a load that left RBall checked, the next
    // line would otherwise not be a new choice and nothing could ask.
    model.SetChecked(Radio::RBHoehen, true);
    model.SetChecked(Radio::RBall, true);
    // Taken before the question is answered; declining it leaves no open question behind in the
    // model.
    const bool asks = model.PendingQuestion() == ColorDialogQuestion::SyncAllRanges;
    model.Answer(false);
    return asks;
}

// Fixture with one model and the correction it works on. Tests change the model through its
// controls or write factors straight into the correction, and both ways end up in what Save
// writes.
class ColorFileTest : public TempDirTest
{
protected:
    // Opens the store on the path even when a file is already there, so a save goes into the
    // existing content. UpdateFile comes last, because the tests read the file as soon as this
    // returns.
    void Save(ColorDialogModel& model, const QString& path)
    {
        SettingsStore store = SettingsStore::CreateIniFile(path);
        model.WriteSettings(store);
        store.UpdateFile();
    }
    // Counterpart of Save. It reads only and needs no UpdateFile; what the file lacks is left to
    // the rules of ReadSettings.
    void Load(ColorDialogModel& model, const QString& path)
    {
        SettingsStore store = SettingsStore::CreateIniFile(path);
        model.ReadSettings(store);
    }

    ScriptedMessages messages;
    // Must stay declared above the model: members are initialised in the order of declaration, and
    // the model is built from this object and goes on working on it.
    ColorCorrection correction;
    ColorDialogModel model { correction };
};

} // namespace

TEST_F(ColorFileTest, DefaultSaveIsTheFileFormatToTheByte)
{
    const QString path = PathOf(QStringLiteral("grund.kvc"));
    Save(model, path);
    const QByteArray written = ReadAll(path);
    // 341 bytes for the controls with their empty line, 41 for the top-level header and markers,
    // 504 for the factors and 2 for the closing line end. Checked apart from the text, so a wrong
    // length shows as a plain number.
    EXPECT_EQ(written.size(), 888);
    EXPECT_EQ(written, DefaultFileText());
}

TEST_F(ColorFileTest, ChangedStateSurvivesARoundTrip)
{
    // Coupled bars, highlights row, a cast on both wheels, curves and a factor off the grid.
    model.SetChecked(Radio::RBTiefen, true);
    model.SetPosition(Bar::SBYSat, 140);
    model.SetPosition(Bar::SBMSat, 35);
    // Checked before the gamma bar moves, so that the move happens with the bars coupled and the
    // round trip covers that state.
    model.SetChecked(Check::CBGammaAll, true);
    model.SetPosition(Bar::SBRgamma, 30);
    model.SetPosition(Bar::SBBKontrast, -45);
    model.SetPosition(Bar::SBhighOff, 12);
    model.SetPosition(Bar::SBlowOff, -7);
    model.PlaceMarkerAt(270, 80);
    model.PlaceMarkerAt(60, 110);
    // Checked only after the saturation bars have their places, so 140 and 35 are set
    // independently and the file holds coupled bars with unequal positions.
    model.SetChecked(Check::CBKoppel1, true);
    // Written past the model into the last cell of the table, where no bar position was set to
    // match it. Two decimals are what the file format holds, so 0.37 can pass the bitwise
    // comparison.
    correction.SatFactors[5][6] = 0.37;
    const ColorDialogState saved = model.State();
    const ColorCorrection savedCorrection = correction;
    const QString path = PathOf(QStringLiteral("warm.kvc"));
    Save(model, path);

    // A second model with its own correction starts from the defaults. Whatever matches the saved
    // state below must have come from the file.
    ColorCorrection other;
    ColorDialogModel loaded(other);
    Load(loaded, path);
    EXPECT_EQ(loaded.State(), saved);
    EXPECT_TRUE(SameTable(other, savedCorrection));
    EXPECT_TRUE(SameCurves(other, savedCorrection));
    // Has to follow the comparisons above, since AlleAsks itself changes the selected range.
    EXPECT_TRUE(AlleAsks(loaded));
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(model.PendingQuestion(), ColorDialogQuestion::None);
}

TEST_F(ColorFileTest, SavingOverAFileKeepsItsOtherSections)
{
    // The old file holds a foreign section, a foreign key inside the dialog's own section and an
    // outdated SBRSat, one for each thing the save must keep or replace.
    const QString path = WriteFile(QStringLiteral("alt.kvc"),
        "[Notiz]\r\nvon=Anna\r\n\r\n[ColorDLG]\r\nSBRSat=50\r\nEigen=ja\r\n\r\n");
    Save(model, path);
    SettingsStore store = SettingsStore::CreateIniFile(path);
    EXPECT_EQ(store.ReadString(QStringLiteral("Notiz"), QStringLiteral("von"), QString()),
        QStringLiteral("Anna"));
    EXPECT_EQ(store.ReadString(QStringLiteral("ColorDLG"), QStringLiteral("Eigen"), QString()),
        QStringLiteral("ja"));
    // With 0 as the default, a missing key (0), the old value (50) and the newly saved one (100)
    // can be told apart.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("ColorDLG"), QStringLiteral("SBRSat"), 0), 100);
}

TEST_F(ColorFileTest, FactorTextsReadAsNumbersOrZero)
{
    // Each text becomes the value of sf23, row 2, column 3. Text that is not entirely a finite
    // number in point notation gives 0: "1,5" and "1.0x" are not cut to 1, and "1e400", too large
    // for a double, does not become infinity.
    struct Case {
        const char* text;
        double factor;
    } cases[] = {
        { "2.50", 2.5 }, // beyond what the bars show
        { " 0.85", 0.85 },
        { "-1.00", -1.0 },
        { "NAN", 0.0 },
        { "1e400", 0.0 },
        { "1,5", 0.0 },
        { "", 0.0 },
        { "1.0x", 0.0 },
        { "-0", 0.0 }, // saved again as " 0.00", not "-0.00"
        { "-0.00", 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString path
            = WriteFile(QStringLiteral("f.kvc"), QByteArray("[]\r\nsf23=") + c.text + "\r\n");
        // A new correction for each case, so a factor left by the previous text cannot pass for
        // the result of this one.
        ColorCorrection fresh;
        ColorDialogModel m(fresh);
        Load(m, path);
        EXPECT_EQ(fresh.SatFactors[2][3], c.factor);
        EXPECT_FALSE(std::isnan(fresh.SatFactors[2][3]));
        // Needed besides the equality check, because -0.0 == 0.0 is true. The second condition
        // limits it to expected zeros, so "-1.00" may keep its sign.
        EXPECT_FALSE(std::signbit(fresh.SatFactors[2][3]) && c.factor == 0);
        // sf22 is not in the file: the neighbouring cell still has 1.0, whatever the text of sf23
        // turned into.
        EXPECT_EQ(fresh.SatFactors[2][2], 1.0);
    }
}

TEST_F(ColorFileTest, HandWrittenFilesReadAsUsual)
{
    // Line ends, a byte order mark, blanks around '=', other letter case and unknown keys.
    const QByteArray variants[] = {
        "[ColorDLG]\nSBRSat=150\nRBMitten=1\n[]\nsf20=1.50\nCP1X=250\n",
        "[ColorDLG]\rSBRSat=150\rRBMitten=1\r[]\rsf20=1.50\rCP1X=250\r",
        "\xEF\xBB\xBF[colordlg]\r\n  sbrsat = 150 \r\nRBMitten =1\r\nNeu=7\r\n[]\r\n"
        "SF20 =  1.50\r\ncp1x= 250\r\n",
    };
    for (const QByteArray& text : variants) {
        SCOPED_TRACE(text.toStdString());
        ColorCorrection fresh;
        ColorDialogModel m(fresh);
        Load(m, WriteFile(QStringLiteral("v.kvc"), text));
        EXPECT_EQ(m.Position(Bar::SBRSat), 150);
        EXPECT_TRUE(m.IsChecked(Radio::RBMitten));
        // The files do not mention RBHoehen, which is checked by default. Reading RBMitten=1 must
        // therefore switch it off, as in any group of radio buttons.
        EXPECT_FALSE(m.IsChecked(Radio::RBHoehen));
        // CP1Y is missing from the files, so 90 is the marker's usual row; a single coordinate is
        // enough to move the marker.
        EXPECT_EQ(m.Position(Marker::OPCenter1), (MarkerPos { 250, 90 }));
        EXPECT_EQ(fresh.SatFactors[2][0], 1.5);
    }
}

TEST_F(ColorFileTest, OutOfRangeValuesAreClampedOrIgnored)
{
    const QString path = WriteFile(QStringLiteral("wild.kvc"),
        "[ColorDLG]\r\nSBRSat=999\r\nSBhighOff=-99\r\nSBRgamma=abc\r\nREY=7x\r\n"
        "[]\r\nCP1X=4294967296\r\nCP1Y=-3000000000\r\nCP2X=$FFFFFFFF\r\n");
    // Differs from the default 0, so the check below can tell a bar that stayed from one that was
    // reset.
    model.SetPosition(Bar::SBRgamma, 20);
    Load(model, path);
    // The bars take the nearest end of their range: 999 becomes 200 and -99 becomes -50.
    EXPECT_EQ(model.Position(Bar::SBRSat), 200);
    EXPECT_EQ(model.Position(Bar::SBhighOff), -50);
    EXPECT_EQ(model.Position(Bar::SBRgamma), 20); // unreadable: stays
    // An edit field follows the rule for factors, not that for bars: "7x" reads as zero, while the
    // unreadable gamma leaves its bar alone.
    EXPECT_EQ(model.Text(SatEdit::REY), QStringLiteral("0.00"));
    EXPECT_EQ(model.Position(Marker::OPCenter1), kWhiteMarkerHome); // beyond 32 bits: default
    // $FFFFFFFF is hexadecimal and fits 32 bits, where it is -1 as a signed number. It is
    // accepted, unlike 4294967296 above, which needs a 33rd bit. CP2Y is missing and gives 90.
    EXPECT_EQ(model.Position(Marker::OPCenter2), (MarkerPos { -1, 90 }));
}

TEST_F(ColorFileTest, LoadingAllRangesAsksNothing)
{
    const QString path = WriteFile(
        QStringLiteral("alle.kvc"), "[ColorDLG]\r\nRBHoehen=0\r\nRBall=1\r\nSBRSat=120\r\n");
    // Choosing "Alle" by hand raises a question. Loading sets the same button without one, as the
    // next checks show.
    Load(model, path);
    EXPECT_TRUE(messages.all.isEmpty());
    EXPECT_EQ(model.PendingQuestion(), ColorDialogQuestion::None);
    EXPECT_TRUE(model.IsChecked(Radio::RBall));
    // Comes last because it changes the selection. It proves that the silence ended with the load
    // and later choices ask again.
    EXPECT_TRUE(AlleAsks(model));
}

TEST_F(ColorFileTest, WithoutTopLevelMarkersAndFactorsStay)
{
    // Marker and factor are moved off their defaults, so a load that reset them would be noticed.
    model.PlaceMarkerAt(260, 100);
    correction.SatFactors[1][4] = 0.4;
    // Taken from the model rather than written out, so the test does not depend on where exactly a
    // click puts the marker.
    const MarkerPos white = model.Position(Marker::OPCenter1);
    const QString path = WriteFile(QStringLiteral("nur.kvc"), "[ColorDLG]\r\nSBlowOff=9\r\n");
    Load(model, path);
    EXPECT_EQ(model.Position(Marker::OPCenter1), white);
    EXPECT_EQ(correction.SatFactors[1][4], 0.4);
    EXPECT_EQ(model.Position(Bar::SBlowOff), 9);
    EXPECT_EQ(correction.Curves[0].BlackPoint, 9); // the curves follow the loaded controls
}

TEST_F(ColorFileTest, BarsShowTheLoadedRowAndKeepItOnTheNextMove)
{
    // Saved under "Tiefen" with its own row; loaded while "Lichter" shows another table.
    ColorCorrection other;
    ColorDialogModel saver(other);
    saver.SetChecked(Radio::RBTiefen, true);
    // With "Tiefen" chosen, 150 and 60 end up as 1.5 and 0.6 in cells [1][1] and [1][2], the two
    // cells that get other values in the receiving table below.
    saver.SetPosition(Bar::SBYSat, 150);
    saver.SetPosition(Bar::SBGSat, 60);
    const QString path = PathOf(QStringLiteral("tiefen.kvc"));
    Save(saver, path);

    correction.SatFactors[1][1] = 0.2; // what the range click would put on the bars
    correction.SatFactors[1][2] = 1.8;
    Load(model, path);
    EXPECT_TRUE(model.IsChecked(Radio::RBTiefen));
    EXPECT_EQ(model.Position(Bar::SBYSat), 150);
    EXPECT_EQ(model.Position(Bar::SBGSat), 60);
    EXPECT_EQ(model.Text(SatEdit::REY), QStringLiteral("1.50"));
    EXPECT_TRUE(SameTable(correction, other));

    // Moves a bar other than the two checked, by one step. Had the bars kept 20 and 180 from the
    // old table, this move could write 0.2 and 1.8 over the loaded cells; instead 1.5 and 0.6
    // remain and 101 gives 1.01.
    model.SetPosition(Bar::SBRSat, 101);
    EXPECT_EQ(correction.SatFactors[1][1], 1.5);
    EXPECT_EQ(correction.SatFactors[1][2], 0.6);
    EXPECT_EQ(correction.SatFactors[0][0], 1.01);
}

TEST_F(ColorFileTest, CouplingDoesNotMoveTheLoadedBarsTogether)
{
    ColorCorrection other;
    ColorDialogModel saver(other);
    saver.SetPosition(Bar::SBRSat, 130);
    saver.SetPosition(Bar::SBCSat, 70);
    // Coupled after both bars are set; the file then holds 130 and 70 together with CBKoppel1=1.
    saver.SetChecked(Check::CBKoppel1, true);
    const QString path = PathOf(QStringLiteral("koppel.kvc"));
    Save(saver, path);
    // The receiving model is coupled before the load as well. If reading a bar counted as a move
    // by hand, it would drag the others along and the two positions could not both survive.
    model.SetChecked(Check::CBKoppel1, true);
    Load(model, path);
    EXPECT_EQ(model.Position(Bar::SBRSat), 130);
    EXPECT_EQ(model.Position(Bar::SBCSat), 70);
    EXPECT_TRUE(model.IsChecked(Check::CBKoppel1));
    EXPECT_TRUE(SameTable(correction, other));
}

TEST_F(ColorFileTest, OnlyFilesWithTheColorSectionsAreColorDefinitions)
{
    // The section [ColorDLG] counts even when empty, but a top level counts only through a colour
    // key such as sf00 or CP2Y. The explicit length 16 keeps the zero bytes of the random data,
    // where a plain literal would end at the first one.
    struct Case {
        const char* what;
        QByteArray text;
        bool color;
    } cases[] = {
        { "empty", "", false },
        { "random bytes", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false },
        { "another section", "[Form1]\r\nEDBreite=90.0\r\n", false },
        { "controls only", "[ColorDLG]\r\n", true },
        { "top level only", "[]\r\nsf00=1.00\r\n", true },
        { "markers only", "[]\r\nCP2Y=90\r\n", true },
        // A template's top level holds the window's bounds, no colour.
        { "a template", "[Form1]\r\nEDBreite=90.0\r\n\r\n[]\r\ntop=166\r\nleft=255\r\n", false },
        { "a top level of other keys", "[]\r\nx=1\r\n", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore store
            = SettingsStore::CreateIniFile(WriteFile(QStringLiteral("x.kvc"), c.text));
        EXPECT_EQ(IsColorDefinition(store), c.color);
    }
}

TEST(ColorFileName, ExtensionIsAddedOnlyWhenMissing)
{
    // An existing extension stays whatever it is and in whatever letter case, so .txt is not
    // replaced. The dot in "alt.v2" belongs to a folder and does not count as one.
    const std::pair<const char*, const char*> cases[] = {
        { "/tmp/warm", "/tmp/warm.kvc" },
        { "/tmp/warm.kvc", "/tmp/warm.kvc" },
        { "/tmp/WARM.KVC", "/tmp/WARM.KVC" },
        { "/tmp/alt.v2/warm", "/tmp/alt.v2/warm.kvc" },
        { "/tmp/warm.txt", "/tmp/warm.txt" },
    };
    for (const auto& [chosen, file] : cases)
        EXPECT_EQ(ColorFileName(QString::fromLatin1(chosen)), QString::fromLatin1(file)) << chosen;
}

// The saved settings: a value of the wrong type in the per-user database stops the reading; the
// dialog and the correction stay as they were.
class SavedColorTest : public TempDirTest
{
protected:
    // Points the configuration folder at the test's temporary folder before a store is created, so
    // the tests neither read nor change the user's own settings.
    void SetUp() override
    {
        previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", previous); }
    QByteArray previous;
};

TEST_F(SavedColorTest, AFailedReadChangesNothing)
{
    const QString key = QStringLiteral("\\Software\\KVR");
    {
        // The inner block ends this store's life before the model reads through a store of its
        // own.
        SettingsStore store = SettingsStore::CreateRegistry(key);
        store.WriteInteger(QStringLiteral("ColorDLG"), QStringLiteral("SBRSat"), 40);
        // REG is saved as text such as "1.00", so an integer there is the wrong type. SBRSat
        // beside it is valid on purpose: if values were applied as they are read, the bar could
        // stand at 40 when the reading stops.
        store.WriteInteger(QStringLiteral("ColorDLG"), QStringLiteral("REG"), 3); // no text
        store.UpdateFile();
    }
    ColorCorrection correction;
    ColorDialogModel model(correction);
    // 120 is neither the default 100 nor the stored 40, so a reset and a half-applied read would
    // both show.
    model.SetPosition(Bar::SBRSat, 120);
    const ColorDialogState before = model.State();
    const ColorCorrection beforeCorrection = correction;
    SettingsStore store = SettingsStore::CreateRegistry(key);
    EXPECT_THROW(model.ReadSettings(store), SettingsError);
    EXPECT_EQ(model.State(), before);
    EXPECT_TRUE(SameTable(correction, beforeCorrection));
    // The exception must also end the state in which questions are suppressed; otherwise "Alle"
    // would stay silent from then on. Last, because it changes the selection.
    EXPECT_TRUE(AlleAsks(model));
}

TEST_F(SavedColorTest, TheSavedSettingsComeBackThroughTheDatabase)
{
    const QString key = QStringLiteral("\\Software\\KVR");
    ColorCorrection correction;
    ColorDialogModel model(correction);
    model.SetChecked(Radio::RBMitten, true);
    model.SetPosition(Bar::SBBSat, 170);
    model.SetPosition(Bar::SBGKontrast, 55);
    model.PlaceMarkerAt(100, 70);
    {
        // Written and flushed in its own block; the reading below uses a new store, so the values
        // have to pass through the database.
        SettingsStore store = SettingsStore::CreateRegistry(key);
        model.WriteSettings(store);
        store.UpdateFile();
    }
    ColorCorrection restored;
    ColorDialogModel next(restored);
    SettingsStore store = SettingsStore::CreateRegistry(key);
    next.ReadSettings(store);
    EXPECT_EQ(next.State(), model.State());
    EXPECT_TRUE(SameTable(restored, correction));
    EXPECT_TRUE(SameCurves(restored, correction));
}
