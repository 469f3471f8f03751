// Each kind of file dialog starts in the folder a file of its kind was last chosen in, across
// restarts of the program (the settings written and read again).
#include "core/settings/lastfolders.h"
#include "core/settings/settingsstore.h"
#include "support/tempdir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace
{
// Checks KeepFolder and StartFolder together, with an INI file in the temporary folder between
// them. A choice is kept through one store and written by UpdateFile, and the start folder is then
// asked of a newly opened store, so the answer has been through the file.
class LastFoldersTest : public TempDirTest
{
protected:
    // A store read anew, as at the next start.
    SettingsStore Reopened() const { return SettingsStore::CreateIniFile(PathOf("kelvora.ini")); }

    QString Folder(const QString& name) const
    {
        // The folder is really made, since a folder that is missing on disk gives the fallback
        // instead.
        QDir(dir.path()).mkpath(name);
        return PathOf(name);
    }
};
} // namespace

TEST_F(LastFoldersTest, AChosenFilesFolderIsWhereTheNextDialogOfItsKindStarts)
{
    const QString urlaub = Folder("Urlaub");
    const QString formate = Folder("Formate");
    const QString fallback = Folder("Dokumente");
    const QString gone = Folder("weg");
    struct Row {
        const char* what;
        FileKind kind;
        QString chosen; // empty: nothing chosen before
        FileKind asked;
        QString expected;
    };
    const Row rows[] = {
        { "nothing chosen yet: the fallback", FileKind::Pictures, QString(), FileKind::Pictures,
            fallback },
        { "a picture's folder", FileKind::Pictures, urlaub + "/a.jpg", FileKind::Pictures, urlaub },
        { "a template's folder", FileKind::Templates, formate + "/10x15.FMT", FileKind::Templates,
            formate },
        { "a name to be written that does not exist yet", FileKind::ColourFiles,
            formate + "/neu.kvc", FileKind::ColourFiles, formate },
        { "another kind keeps its own folder", FileKind::Pictures, urlaub + "/a.jpg",
            FileKind::ColourFiles, fallback },
        { "a folder deleted since: the fallback", FileKind::Pictures, gone + "/b.jpg",
            FileKind::Pictures, fallback },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts without an INI file, so a choice kept by an earlier row cannot answer
        // for a later one.
        QFile::remove(PathOf("kelvora.ini"));
        if (!r.chosen.isEmpty()) {
            SettingsStore store = Reopened();
            KeepFolder(store, r.kind, r.chosen);
            store.UpdateFile();
        }
        // The folder goes after the choice was kept and before the start folder is asked. For the
        // last row that makes a stored folder which no longer exists.
        QDir(gone).removeRecursively();
        SettingsStore store = Reopened();
        EXPECT_EQ(StartFolder(store, r.asked, fallback), r.expected);
        // Made again so that the next row finds the same folders as the first did.
        Folder("weg");
    }
}

TEST_F(LastFoldersTest, TheLatestChoiceWinsAndNothingChosenKeepsTheLast)
{
    const QString first = Folder("eins");
    const QString second = Folder("zwei");
    {
        SettingsStore store = Reopened();
        KeepFolder(store, FileKind::Pictures, first + "/a.jpg");
        KeepFolder(store, FileKind::Pictures, second + "/b.jpg");
        KeepFolder(store, FileKind::Pictures, QString()); // a dialog cancelled
        store.UpdateFile();
    }
    SettingsStore store = Reopened();
    // The fallback is empty here, so "zwei" can only come from the store.
    EXPECT_EQ(StartFolder(store, FileKind::Pictures, QString()), second);
}
