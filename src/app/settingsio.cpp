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

#include <QFile>
#include <QFileInfo>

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

void ReportRestoreFailure(const SettingsError& e)
{
    const QString path = SettingsStore::DatabasePath();
    if (SettingsDatabaseIsDamaged(path)) {
        const QString aside = SetAside(path);
        if (!aside.isEmpty()) {
            ShowInfo(QStringLiteral("Die Einstellungen in %1 sind beschädigt. Die Datei wurde "
                                    "nach %2 verschoben; Kelvora startet mit den "
                                    "Grundeinstellungen.")
                         .arg(path, aside));
            return;
        }
    }
    ShowInfo(QStringLiteral("Die gespeicherten Einstellungen konnten nicht gelesen werden; "
                            "Kelvora startet mit den Grundeinstellungen.\n")
        + e.Message());
}
} // namespace

bool RestoreSettings(const PersistedWindows& w)
{
    bool maximised = false;
    try {
        SettingsStore store = SettingsStore::CreateRegistry(kSettingsKey);
        if (w.Main)
            w.Main->LoadFormat(store);
        if (w.ColorWindow)
            w.ColorWindow->ReadSettings(store);
        if (w.Options)
            LoadForm(store, *w.Options);
        if (w.Main) {
            MainWindow& m = *w.Main;
            m.move(m.x(), ReadPlacement(store, "top", m.y()));
            m.move(ReadPlacement(store, "left", m.x()), m.y());
            m.resize(ReadPlacement(store, "width", m.width()), m.height());
            m.resize(m.width(), ReadPlacement(store, "height", m.height()));
            maximised = store.ReadBool(QString(), QStringLiteral("maximized"), false);
        }
        if (w.ColorWindow) {
            QWidget& d = *w.ColorWindow;
            d.move(d.x(), ReadPlacement(store, "top2", d.y()));
            d.move(ReadPlacement(store, "left2", d.x()), d.y());
        }
        if (w.Options) {
            // By default at the main window's corner, as just restored.
            const QPoint corner = w.Main ? w.Main->pos() : w.Options->pos();
            w.Options->move(w.Options->x(), ReadPlacement(store, "top4", corner.y()));
            w.Options->move(ReadPlacement(store, "left4", corner.x()), w.Options->y());
        }
        if (w.TestWindow) {
            QWidget& t = *w.TestWindow;
            const QPoint corner = w.Main ? w.Main->pos() : t.pos();
            t.move(t.x(), ReadPlacement(store, "top5", corner.y()));
            t.move(ReadPlacement(store, "left5", corner.x()), t.y());
        }
    } catch (const SettingsError& e) {
        ReportRestoreFailure(e);
    }
    for (QWidget* window : { static_cast<QWidget*>(w.Main), static_cast<QWidget*>(w.ColorWindow),
             static_cast<QWidget*>(w.Options), w.TestWindow })
        if (window)
            KeepOnScreen(*window);
    return maximised;
}

void SaveSettings(const PersistedWindows& w)
{
    try {
        SettingsStore store = SettingsStore::CreateRegistry(kSettingsKey);
        if (w.ColorWindow)
            w.ColorWindow->WriteSettings(store);
        if (w.Options)
            SaveForm(store, *w.Options);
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
        store.UpdateFile();
    } catch (const SettingsError& e) {
        ShowInfo(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden; die zuletzt "
                                "gespeicherten bleiben erhalten.\n")
            + e.Message());
    }
}
