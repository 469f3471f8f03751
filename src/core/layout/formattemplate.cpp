#include "core/layout/formattemplate.h"

#include "core/settings/settingsstore.h"
#include "core/text/numbertext.h"
#include "core/text/texthelpers.h"

#include <QFileInfo>

namespace
{
const QString kSection = QStringLiteral("Form1");

// What a one-decimal edit holds after taking Text: its number, shown with one decimal.
double AsEdit(SettingsStore& store, const char* key, double current)
{
    const QString text
        = store.ReadString(kSection, QString::fromLatin1(key), RealEditText(current, 1));
    return RoundToEditDecimal(StrToFloatOrZero(text));
}

bool State(SettingsStore& store, const char* key, bool current)
{
    return store.ReadBool(kSection, QString::fromLatin1(key), current);
}
} // namespace

QString TemplateFileName(const QString& chosen)
{
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash + 1 ? chosen.left(dot) : chosen;
    return stem + QStringLiteral(".FMT");
}

QString TemplateFileToLoad(const QString& chosen)
{
    const QString name = TemplateFileName(chosen);
    if (QFileInfo(name).isFile())
        return name;
    if (chosen.endsWith(QStringLiteral(".fmt"), Qt::CaseInsensitive) && QFileInfo(chosen).isFile())
        return chosen;
    return {};
}

bool IsFormatTemplate(SettingsStore& store)
{
    return store.SectionExists(kSection) || store.SectionExists(QString());
}

FormatTemplate ReadFormatTemplate(SettingsStore& store, const FormatTemplate& base)
{
    FormatTemplate t = base;
    FormatSettings& f = t.Format;
    f.Margins.Left = AsEdit(store, "PFleft", f.Margins.Left);
    f.Margins.Top = AsEdit(store, "PFtop", f.Margins.Top);
    f.Margins.Right = AsEdit(store, "PFright", f.Margins.Right);
    f.Margins.Bottom = AsEdit(store, "PFbottom", f.Margins.Bottom);
    f.Centre = State(store, "CBCenter", f.Centre);
    f.FrameOn = State(store, "CBFrame", f.FrameOn);
    f.WidthMM = AsEdit(store, "EDBreite", f.WidthMM);
    f.HeightMM = AsEdit(store, "EDHoehe", f.HeightMM);
    f.FrameWidthMM = AsEdit(store, "EDFrame", f.FrameWidthMM);
    t.ColorCorrect = State(store, "CBColourCorrect", t.ColorCorrect);
    t.CutMarks = State(store, "CBPrintCutMarks", t.CutMarks);
    t.NameSizeMM = AsEdit(store, "NameSize", t.NameSizeMM);
    t.Names = State(store, "CBPrintNames", t.Names);
    return t;
}
