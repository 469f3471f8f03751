#include "app/settingsio.h"

#include "core/base/messages.h"
#include "core/settings/settingsdatabase.h"
#include "core/settings/settingsstore.h"
#include "core/text/texthelpers.h"
#include "ui/controls/formwalk.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/windowplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace
{
// Reads Key with the window's value as default, never below 0, and assigns it at once.
int ReadPlacement(SettingsStore& store, const char* key, int current)
{
    return IntMax(0, store.ReadInteger(QString(), QString::fromLatin1(key), current));
}

// A damaged settings database is set aside (never deleted) under a name that says so; the
// start goes on without it. Returns the new name, empty when it could not be moved.
QString SetAside(const QString& path)
{
    QString aside = path + QStringLiteral(".beschaedigt");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".beschaedigt-%1").arg(n);
    return QFile::rename(path, aside) ? aside : QString();
}

// The parts' names as the user knows them, for the message that they were kept.
QString PartNames(unsigned parts)
{
    QStringList names;
    if (parts & ColourPart)
        names << QStringLiteral("Farbkorrektur");
    if (parts & PrintOptionsPart)
        names << QStringLiteral("Druck-Optionen");
    if (parts & PlacesPart)
        names << QStringLiteral("Fensterpositionen");
    if (parts & FormatPart)
        names << QStringLiteral("Bildformat");
    return names.join(QStringLiteral(", "));
}

// A folder or anything else but a file where SQLite keeps its rollback journal stops every
// reading and every save; it was not made by SQLite and is set aside like a damaged database.
void SetAsideForeignJournal(const QString& database)
{
    const QString journal = database + QStringLiteral("-journal");
    const QFileInfo info(journal);
    if (!info.exists() && !info.isSymLink())
        return;
    if (info.isFile())
        return; // a real journal: SQLite rolls it back
    const QString aside = SetAside(journal);
    if (aside.isEmpty())
        return; // the reading then says what stands in the way
    ShowInfo(QStringLiteral("%1 ist keine Datei und machte die gespeicherten Einstellungen "
                            "unlesbar; es wurde nach %2 verschoben.")
                 .arg(QDir::toNativeSeparators(journal), QDir::toNativeSeparators(aside)));
}

// Tells what could not be read. A damaged database is set aside and every part may be saved
// anew; otherwise the parts not read stay as stored (Unread).
void ReportRestoreFailure(const SettingsError& e, unsigned& unread)
{
    const QString path = SettingsStore::DatabasePath();
    if (!e.OneValue() && SettingsDatabaseIsDamaged(path)) {
        const QString aside = SetAside(path);
        if (!aside.isEmpty()) {
            unread = 0;
            ShowInfo(QStringLiteral("Die Einstellungen in %1 sind beschädigt. Die Datei wurde "
                                    "nach %2 verschoben; Kelvora startet mit den "
                                    "Grundeinstellungen.")
                         .arg(path, aside));
            return;
        }
    }
    if ((unread & AllWrittenParts) == AllWrittenParts)
        ShowInfo(QStringLiteral("Die gespeicherten Einstellungen konnten nicht gelesen werden; "
                                "Kelvora startet mit den Grundeinstellungen. Die gespeicherten "
                                "bleiben erhalten: Kelvora überschreibt sie beim Beenden "
                                "nicht.\n")
            + e.Message());
    else
        ShowInfo(QStringLiteral("Nicht alle gespeicherten Einstellungen konnten gelesen werden; "
                                "für %1 gelten die Grundeinstellungen. Die gespeicherten bleiben "
                                "erhalten: Kelvora überschreibt sie beim Beenden nicht.\n")
                     .arg(PartNames(unread))
            + e.Message());
}

// Where the windows stand now, in the top level.
void WritePlaces(SettingsStore& store, const PersistedWindows& w)
{
    if (w.Main) {
        const MainWindow& m = *w.Main;
        // A window closed maximised or minimised keeps the size it has when normal.
        const bool normal = !(m.isMaximized() || m.isMinimized());
        const QRect bounds = normal ? QRect(m.pos(), m.size()) : m.normalGeometry();
        store.WriteInteger(QString(), QStringLiteral("top"), bounds.top());
        store.WriteInteger(QString(), QStringLiteral("left"), bounds.left());
        store.WriteInteger(QString(), QStringLiteral("width"), bounds.width());
        store.WriteInteger(QString(), QStringLiteral("height"), bounds.height());
    }
    if (w.ColorWindow) {
        store.WriteInteger(QString(), QStringLiteral("top2"), w.ColorWindow->y());
        store.WriteInteger(QString(), QStringLiteral("left2"), w.ColorWindow->x());
    }
    if (w.Options) {
        store.WriteInteger(QString(), QStringLiteral("top4"), w.Options->y());
        store.WriteInteger(QString(), QStringLiteral("left4"), w.Options->x());
    }
    if (w.TestWindow) {
        store.WriteInteger(QString(), QStringLiteral("top5"), w.TestWindow->y());
        store.WriteInteger(QString(), QStringLiteral("left5"), w.TestWindow->x());
    }
    if (w.Main)
        store.WriteBool(QString(), QStringLiteral("maximized"), w.Main->isMaximized());
}
} // namespace

bool RestoreSettings(const PersistedWindows& w)
{
    bool maximised = false;
    w.Unread = 0;
    SetAsideForeignJournal(SettingsStore::DatabasePath());
    std::optional<SettingsError> failure;
    // True once the store failed as a whole (opening it, a lock, a missing table): the parts not
    // read by then are not read at all. A value of the wrong type costs only its own part.
    bool whole = false;
    unsigned pending = 0;
    auto read = [&](unsigned part, const std::function<void()>& readPart) {
        if (whole) {
            w.Unread |= part;
            return;
        }
        try {
            readPart();
        } catch (const SettingsError& e) {
            w.Unread |= part;
            if (!failure)
                failure.emplace(e);
            if (!e.OneValue()) {
                whole = true;
                w.Unread |= pending;
            }
        }
    };
    std::optional<SettingsStore> store;
    read(0, [&] { store.emplace(SettingsStore::CreateRegistry(kSettingsKey)); });
    pending = AllWrittenParts | FormatPart;
    if (whole)
        w.Unread = pending;
    if (w.Main)
        read(FormatPart, [&] { w.Main->LoadFormat(*store); });
    if (w.ColorWindow) {
        read(ColourPart, [&] { w.ColorWindow->ReadSettings(*store); });
    }
    pending &= ~unsigned(FormatPart | ColourPart);
    if (w.Options)
        read(PrintOptionsPart, [&] { LoadForm(*store, *w.Options); });
    pending &= ~unsigned(PrintOptionsPart);
    // The secondary windows without a place of their own (a first start, or one on no screen
    // now) open beside the main window rather than over its preview.
    std::vector<QWidget*> unplaced;
    for (QWidget* window :
        { static_cast<QWidget*>(w.ColorWindow), static_cast<QWidget*>(w.Options), w.TestWindow })
        if (window)
            unplaced.push_back(window);
    read(PlacesPart, [&] {
        if (w.Main) {
            MainWindow& m = *w.Main;
            m.move(m.x(), ReadPlacement(*store, "top", m.y()));
            m.move(ReadPlacement(*store, "left", m.x()), m.y());
            m.resize(ReadPlacement(*store, "width", m.width()), m.height());
            m.resize(m.width(), ReadPlacement(*store, "height", m.height()));
            maximised = store->ReadBool(QString(), QStringLiteral("maximized"), false);
        }
        const std::pair<QWidget*, std::pair<const char*, const char*>> places[]
            = { { w.ColorWindow, { "top2", "left2" } }, { w.Options, { "top4", "left4" } },
                  { w.TestWindow, { "top5", "left5" } } };
        for (const auto& [window, keys] : places) {
            if (!window || !store->ValueExists(QString(), QString::fromLatin1(keys.first))
                || !store->ValueExists(QString(), QString::fromLatin1(keys.second)))
                continue;
            window->move(ReadPlacement(*store, keys.second, window->x()),
                ReadPlacement(*store, keys.first, window->y()));
            if (OnAnyScreen(*window))
                std::erase(unplaced, window);
        }
    });
    store.reset(); // the read lock goes before anything is set aside
    if (failure)
        ReportRestoreFailure(*failure, w.Unread);
    std::vector<QRect> taken;
    for (QWidget* window : { static_cast<QWidget*>(w.Main), static_cast<QWidget*>(w.ColorWindow),
             static_cast<QWidget*>(w.Options), w.TestWindow })
        if (window && std::ranges::find(unplaced, window) == unplaced.end()) {
            KeepOnScreen(*window);
            if (window != w.Main)
                taken.push_back(WindowFrame(*window));
        }
    for (QWidget* window : unplaced)
        if (w.Main)
            PlaceBesideMain(*window, *w.Main, taken);
        else
            KeepOnScreen(*window);
    return maximised;
}

void SaveSettings(const PersistedWindows& w)
{
    // A part the start could not read keeps what is stored: the defaults shown instead would
    // replace it.
    const unsigned kept = w.Unread & AllWrittenParts;
    if (kept == AllWrittenParts)
        return;
    try {
        SettingsStore store = SettingsStore::CreateRegistry(kSettingsKey);
        if (w.ColorWindow && !(kept & ColourPart))
            w.ColorWindow->WriteSettings(store);
        if (w.Options && !(kept & PrintOptionsPart))
            SaveForm(store, *w.Options);
        if (!(kept & PlacesPart))
            WritePlaces(store, w);
        store.UpdateFile();
    } catch (const SettingsError& e) {
        ShowInfo(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden; die zuletzt "
                                "gespeicherten bleiben erhalten.\n")
            + e.Message());
    }
}
