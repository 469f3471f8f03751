/*
 * Lets the user pick a template file, saves the current format together with the window's bounds
 * to it, and brings both back. The two choosers return just a name, and Save and Load take one, so
 * a caller can save or load without a dialog. Reading and writing go through a SettingsStore; a
 * SettingsError thrown there becomes a message and a false or empty result. The window is held by
 * reference and has to outlive the object.
 */
#include "ui/windows/templatefiles.h"

#include "core/base/messages.h"
#include "core/settings/settingsstore.h"
#include "core/text/texthelpers.h"
#include "ui/windows/filedialogs.h"
#include "ui/windows/windowplacement.h"

#include <QWidget>

namespace
{
const QString kFilter = QStringLiteral("Bildformatvorlage (*.fmt)");
} // namespace

TemplateFiles::TemplateFiles(QWidget& window)
    : m_window(window)
{
}

void TemplateFiles::SetDialogs(std::function<QString()> save, std::function<QString()> open)
{
    m_saveDialog = std::move(save);
    m_openDialog = std::move(open);
}

QString TemplateFiles::ChooseToSave() const
{
    // A replaced dialog and the real one take the same way through FileToSave, so the extension
    // rule holds for both.
    return FileToSave(m_saveDialog ? m_saveDialog()
                                   : ChooseFile(&m_window, FileKind::Templates,
                                       QStringLiteral("Seitenformat speichern"), kFilter, true),
        TemplateFileName);
}

QString TemplateFiles::ChooseToLoad() const
{
    return m_openDialog ? m_openDialog()
                        : ChooseFile(&m_window, FileKind::Templates,
                            QStringLiteral("Seitenformat laden"), kFilter, false);
}

bool TemplateFiles::Save(const QString& file, const FormatTemplate& now) const
{
    try {
        SettingsStore store = SettingsStore::CreateIniFile(file);
        WriteFormatTemplate(store, now);
        // x() and y() include the window's decoration while width() and height() do not; Load's
        // move() and resize() count the same way.
        store.WriteInteger(QString(), QStringLiteral("top"), m_window.y());
        store.WriteInteger(QString(), QStringLiteral("left"), m_window.x());
        store.WriteInteger(QString(), QStringLiteral("width"), m_window.width());
        store.WriteInteger(QString(), QStringLiteral("height"), m_window.height());
        // Inside the try, so a SettingsError from this step also gives false instead of a reported
        // success.
        store.UpdateFile();
        return true;
    } catch (const SettingsError& e) {
        ShowInfo(e.Message());
        return false;
    }
}

std::optional<FormatTemplate> TemplateFiles::Load(
    const QString& chosen, const FormatTemplate& now, bool withBounds) const
{
    const QString file = TemplateFileToLoad(chosen);
    if (file.isEmpty()) {
        ShowInfo(QStringLiteral("Datei ") + TemplateFileName(chosen)
            + QStringLiteral(" nicht gefunden, Abbruch..."));
        return std::nullopt;
    }
    try {
        SettingsStore store = SettingsStore::CreateIniFile(file);
        // Checked before anything is read, so a foreign file changes neither the format nor the
        // window.
        if (!IsFormatTemplate(store)) {
            ShowInfo(QStringLiteral("Datei ") + file
                + QStringLiteral(" ist keine Bildformatvorlage, Abbruch..."));
            return std::nullopt;
        }
        const FormatTemplate loaded = ReadFormatTemplate(store, now);
        if (withBounds) {
            QWidget& w = m_window;
            // Each bound falls back to the window's present value, and a negative one is raised to
            // 0: "top=-5" puts the window at 0.
            w.move(w.x(), IntMax(0, store.ReadInteger(QString(), QStringLiteral("top"), w.y())));
            w.move(IntMax(0, store.ReadInteger(QString(), QStringLiteral("left"), w.x())), w.y());
            w.resize(IntMax(0, store.ReadInteger(QString(), QStringLiteral("width"), w.width())),
                w.height());
            w.resize(w.width(),
                IntMax(0, store.ReadInteger(QString(), QStringLiteral("height"), w.height())));
            // Comes last because it needs the final place and size; the lines above set a lower
            // limit but no upper one.
            KeepOnScreen(w);
        }
        return loaded;
    } catch (const SettingsError& e) {
        ShowInfo(e.Message());
        return std::nullopt;
    }
}
