/*
 * Chooses the correction for a print run: a colour definition file, else the saved settings, else
 * the reset state that creating the dialog model leaves in out.
 */
#include "app/batchcolour.h"

#include "app/settingsio.h"
#include "core/colour/colordialogmodel.h"
#include "core/layout/formattemplate.h"
#include "core/settings/settingsstore.h"

#include <QFileInfo>

namespace
{
// The constant false lets a caller report and leave in one return; a null error drops the text.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

bool BatchColorCorrection(const BatchOptions& options, ColorCorrection& out, QString* error)
{
    // The model resets Out: the dialog's state at its creation.
    ColorDialogModel model(out);
    try {
        // The file is tested first because ParseCommandLine also sets UseColorCorrection when
        // --print goes with --colour; the other order would read the saved settings instead.
        if (!options.ColorFile.isEmpty()) {
            const QString& file = options.ColorFile;
            // A folder or a pipe of that name exists: the reading refuses it with its reason.
            if (!QFileInfo::exists(file))
                return Fail(error, QStringLiteral("Datei %1 nicht gefunden").arg(file));
            SettingsStore store = SettingsStore::CreateIniFile(file);
            if (!IsColorDefinition(store))
                return Fail(error,
                    QStringLiteral("Datei %1 ist keine Farbdefinition%2")
                        .arg(file,
                            IsFormatTemplate(store)
                                ? QStringLiteral(", sondern eine Bildformatvorlage (--template)")
                                : QString()));
            model.ReadSettings(store);
        } else if (options.UseColorCorrection) {
            SettingsStore store = SettingsStore::CreateRegistry(kSettingsKey);
            model.ReadSettings(store);
        }
    } catch (const SettingsError& e) {
        // The exception can come in the middle of ReadSettings, so values already taken over are
        // thrown away.
        ResetColorCorrection(out);
        return Fail(error, e.Message());
    }
    return true;
}
