#include "core/layout/formattemplate.h"

#include "core/settings/settingsstore.h"
#include "core/text/numbertext.h"
#include "core/text/texthelpers.h"

#include <QFileInfo>

namespace
{
const QString kSection = QStringLiteral("Form1");

// One key of section "Form1": a one-decimal length or a state, and where it lives in a
// template. In the order the window shows the controls, which is the order of the file.
struct TemplateField {
    const char* Key;
    double* (*Length)(FormatTemplate&); // null for a state
    bool* (*State)(FormatTemplate&); // null for a length
};

constexpr TemplateField kFields[] = {
    { "PFleft", [](FormatTemplate& t) { return &t.Format.Margins.Left; }, nullptr },
    { "PFtop", [](FormatTemplate& t) { return &t.Format.Margins.Top; }, nullptr },
    { "PFright", [](FormatTemplate& t) { return &t.Format.Margins.Right; }, nullptr },
    { "PFbottom", [](FormatTemplate& t) { return &t.Format.Margins.Bottom; }, nullptr },
    { "CBCenter", nullptr, [](FormatTemplate& t) { return &t.Format.Centre; } },
    { "CBFrame", nullptr, [](FormatTemplate& t) { return &t.Format.FrameOn; } },
    { "EDBreite", [](FormatTemplate& t) { return &t.Format.WidthMM; }, nullptr },
    { "EDHoehe", [](FormatTemplate& t) { return &t.Format.HeightMM; }, nullptr },
    { "EDFrame", [](FormatTemplate& t) { return &t.Format.FrameWidthMM; }, nullptr },
    { "CBColourCorrect", nullptr, [](FormatTemplate& t) { return &t.ColorCorrect; } },
    { "CBPrintCutMarks", nullptr, [](FormatTemplate& t) { return &t.CutMarks; } },
    { "NameSize", [](FormatTemplate& t) { return &t.NameSizeMM; }, nullptr },
    { "CBPrintNames", nullptr, [](FormatTemplate& t) { return &t.Names; } },
};

// The text a one-decimal edit holds for Value, as a file keeps it.
QString EditText(double value)
{
    return RealEditText(value, 1);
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
    // A file named with an extension of its own ("x.kvc") is that file, not "x.FMT" beside it:
    // what it holds decides whether it is a template.
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    const bool ownExtension
        = dot > slash + 1 && !chosen.endsWith(QStringLiteral(".fmt"), Qt::CaseInsensitive);
    if (ownExtension && QFileInfo::exists(chosen))
        return chosen;
    // Exists rather than is a file: a folder or a pipe of that name is refused by the reading
    // with its reason, not reported as missing.
    const QString name = TemplateFileName(chosen);
    if (QFileInfo::exists(name))
        return name;
    if (chosen.endsWith(QStringLiteral(".fmt"), Qt::CaseInsensitive) && QFileInfo::exists(chosen))
        return chosen;
    return {};
}

bool IsFormatTemplate(SettingsStore& store)
{
    // Not the top level: a colour definition has one too, with its markers and factors.
    return store.SectionExists(kSection);
}

FormatTemplate ReadFormatTemplate(SettingsStore& store, const FormatTemplate& base)
{
    FormatTemplate t = base;
    for (const TemplateField& field : kFields) {
        const QString key = QString::fromLatin1(field.Key);
        if (field.Length) {
            double& length = *field.Length(t);
            // What a one-decimal edit holds after taking the text: its number, one decimal. A
            // stored "-0" (or "-0.01") is 0, not a "-0.0" in the edit.
            length = RoundToEditDecimal(
                         StrToFloatOrZero(store.ReadString(kSection, key, EditText(length))))
                + 0.0;
        } else {
            bool& state = *field.State(t);
            state = store.ReadBool(kSection, key, state);
        }
    }
    return t;
}

void WriteFormatTemplate(SettingsStore& store, const FormatTemplate& given)
{
    FormatTemplate t = given;
    for (const TemplateField& field : kFields) {
        const QString key = QString::fromLatin1(field.Key);
        if (field.Length)
            store.WriteString(kSection, key, EditText(*field.Length(t)));
        else
            store.WriteBool(kSection, key, *field.State(t));
    }
}
