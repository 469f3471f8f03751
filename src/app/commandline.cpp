/*
 * Turns the words after the program name into a BatchOptions, or into a German error message.
 * ParseCommandLine walks the words once and checks each value on its own with the small helpers;
 * combinations are tested only after the loop, so the order of the options does not decide which
 * of them may go together. The first failure ends the parsing. Optional fields stay empty when
 * their option is not given, which lets the later checks tell an explicit 0 from an option left
 * out. CommandLineHelp is a fixed text that the parser does not feed.
 */
#include "app/commandline.h"

#include "core/layout/formatpresets.h"
#include "core/text/texthelpers.h"

#include <QPageSize>
#include <QRegularExpression>

namespace
{
// False for text that IsNumber refuses and for negative numbers. 0 passes, so a caller that needs
// more tests for it, as --format and --names do. A negative number is still written to value,
// which therefore counts only after a true result.
bool ParseLength(const QString& text, double& value)
{
    if (!IsNumber(text))
        return false;
    value = StrToFloatOrZero(text);
    return value >= 0;
}

// The match is exact, blanks and case included: with a preset "10 x 15" in the list, the word
// "10x15" does not find it and is read as a size in mm.
bool IsPresetText(const QString& text)
{
    for (const FormatPreset& p : FormatPresets())
        if (text == QString::fromUtf8(p.MenuText))
            return true;
    return false;
}

// The format inputs show one decimal: anything smaller would become a format of 0 mm.
constexpr double MinFormatMM = 0.1;

// Options that take a value, as "--name VALUE" or "--name=VALUE".
const QStringList ValueOptions = { "--format", "--frame", "--margins", "--dpi", "--paper",
    "--printer", "--output", "--template", "--colour", "--scaling", "--sharpen", "--paper-surface",
    "--printer-profile", "--intent" };
} // namespace

// Compares name with the key of each id up to LastPageSize, so "a4" and "A4" give the same id.
// Custom is passed over because it stands for no particular size. The ids start at 0, so failure
// has to be tested as a negative result, not as zero.
int PaperSizeId(const QString& name)
{
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto pid = QPageSize::PageSizeId(id);
        if (pid != QPageSize::Custom && QPageSize::key(pid).compare(name, Qt::CaseInsensitive) == 0)
            return id;
    }
    return -1;
}

CommandLine ParseCommandLine(const QStringList& args, const QList<QByteArray>& rawArgs)
{
    // Words and bytes are paired by index, so the bytes are used only when both lists have the
    // same length. Without rawArgs, OutputBytes stays empty.
    const bool raw = rawArgs.size() == args.size();
    CommandLine cl;
    BatchOptions& o = cl.Options;
    // Returns a copy of cl with the message, so a branch can report and leave in one statement.
    // Options then holds whatever was read before the failure, so Error has to be looked at first.
    auto fail = [&cl](const QString& message) {
        cl.Error = message;
        return cl;
    };
    bool filesOnly = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Only two dashes start an option: "-1.jpg" is a picture. After a lone "--" the word
        // "--a.jpg" is a picture too, and so is a second "--".
        if (filesOnly || !arg.startsWith(QLatin1String("--")) || arg == QLatin1String("-")) {
            o.Files << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            filesOnly = true;
            continue;
        }
        QString name = arg, value;
        bool hasValue = false;
        const int eq = arg.indexOf('=');
        // Splits at the first '=', so "--output=a=b.pdf" gives the value "a=b.pdf". Nothing after
        // the '=' still counts as a value given; the branches that need a name refuse the empty
        // text themselves.
        if (eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            hasValue = true;
        }
        // The next word is taken whatever it looks like: in "--printer --landscape" the queue is
        // called "--landscape" and the page is not turned. Moving i on keeps the loop from reading
        // the value a second time as a picture.
        if (ValueOptions.contains(name) && !hasValue) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("Option %1 braucht einen Wert").arg(name));
            value = args[++i];
            hasValue = true;
        }
        double mm = 0;
        // Switches match only without a value, so "--print=1" falls through all branches and is
        // reported as an unknown option.
        if (name == QLatin1String("--print") && !hasValue) {
            o.Print = true;
        } else if (name == QLatin1String("--help") && !hasValue) {
            o.Help = true;
        } else if (name == QLatin1String("--version") && !hasValue) {
            o.Version = true;
        } else if (name == QLatin1String("--new-window") && !hasValue) {
            o.NewWindow = true;
        } else if (name == QLatin1String("--format")) {
            // The pattern splits the text at the x and admits only digits and points, so a sign or
            // a decimal comma fails here. It also fits "1.2.3x4", which is why ParseLength still
            // judges each half.
            static const QRegularExpression size(
                QStringLiteral("^\\s*([0-9.]+)\\s*[xX]\\s*([0-9.]+)\\s*$"));
            const auto m = size.match(value);
            double w = 0, h = 0;
            // Presets are tried first because their text can fit the pattern as well: "10 x 15"
            // would otherwise become a picture of 10 by 15 mm.
            if (IsPresetText(value)) {
                o.PresetText = value;
            } else if (m.hasMatch() && ParseLength(m.captured(1), w)
                && ParseLength(m.captured(2), h) && w >= MinFormatMM && h >= MinFormatMM) {
                o.WidthMM = w;
                o.HeightMM = h;
            } else {
                return fail(QStringLiteral("Unbekanntes Bildformat \"%1\" (Breite x Höhe in mm, "
                                           "z. B. 100x150, oder eine Vorgabe wie \"10 x 15\")")
                                .arg(value));
            }
        } else if (name == QLatin1String("--frame")) {
            if (!ParseLength(value, mm))
                return fail(QStringLiteral("Ungültige Randbreite \"%1\"").arg(value));
            o.FrameMM = mm;
        } else if (name == QLatin1String("--center") && !hasValue) {
            o.Center = true;
        } else if (name == QLatin1String("--margins")) {
            if (value == QLatin1String("auto"))
                o.AutoMargins = true;
            else if (ParseLength(value, mm))
                o.MarginsMM = mm;
            else
                return fail(
                    QStringLiteral("Ungültige Seitenränder \"%1\" (mm oder auto)").arg(value));
        } else if (name == QLatin1String("--cut-marks") && !hasValue) {
            o.CutMarks = true;
        } else if (name == QLatin1String("--names")) {
            // The height comes only with '=', as --names is not in ValueOptions: in "--names 5"
            // the 5 is taken as a picture. Without a height NameSizeMM stays empty.
            o.Names = true;
            if (hasValue) {
                // ParseLength lets 0 through, but text of no height could not be printed, so it is
                // refused here.
                if (!ParseLength(value, mm) || mm <= 0)
                    return fail(QStringLiteral("Ungültige Texthöhe \"%1\"").arg(value));
                o.NameSizeMM = mm;
            }
        } else if (name == QLatin1String("--dpi")) {
            bool ok = false;
            const int dpi = value.toInt(&ok);
            // toInt reads whole numbers only, so "300.5" fails just like a word. The limits 10 and
            // 9600 themselves are accepted.
            if (!ok || dpi < 10 || dpi > 9600)
                return fail(
                    QStringLiteral("Ungültige Auflösung \"%1\" (10 bis 9600 dpi)").arg(value));
            o.Dpi = dpi;
        } else if (name == QLatin1String("--scaling")) {
            if (value == QLatin1String("fine"))
                o.Scaling = PrintScaling::Fine;
            else if (value == QLatin1String("fast"))
                o.Scaling = PrintScaling::Fast;
            else
                return fail(
                    QStringLiteral("Ungültige Skalierung \"%1\" (fine oder fast)").arg(value));
        } else if (name == QLatin1String("--sharpen")) {
            const QStringList strengths = { "off", "low", "standard", "high" };
            if (!strengths.contains(value))
                return fail(QStringLiteral("Ungültige Ausgabeschärfe \"%1\" (off, low, standard "
                                           "oder high)")
                                .arg(value));
            // The position in the list becomes the enumerator, "standard" giving 2, so the list
            // must keep the order of the values of Sharpening. "off" gives 0 but still fills the
            // optional and counts as an option given.
            o.Sharpen = Sharpening(strengths.indexOf(value));
        } else if (name == QLatin1String("--paper-surface")) {
            if (value == QLatin1String("glossy"))
                o.Surface = PaperSurface::Glossy;
            else if (value == QLatin1String("matte"))
                o.Surface = PaperSurface::Matte;
            else
                return fail(QStringLiteral("Ungültige Papieroberfläche \"%1\" (glossy oder matte)")
                                .arg(value));
        } else if (name == QLatin1String("--lossless") && !hasValue) {
            o.Lossless = true;
        } else if (name == QLatin1String("--colour-correction") && !hasValue) {
            o.UseColorCorrection = true;
        } else if (name == QLatin1String("--colour")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--colour braucht den Namen einer Farbdefinition"));
            o.ColorFile = value;
        } else if (name == QLatin1String("--printer-profile")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--printer-profile braucht den Namen eines "
                                           "Druckerprofils (.icc, .icm)"));
            o.PrinterProfile = value;
        } else if (name == QLatin1String("--intent")) {
            if (value != QLatin1String("perceptual") && value != QLatin1String("relative"))
                return fail(QStringLiteral("Ungültige Farbwiedergabe \"%1\" (perceptual oder "
                                           "relative)")
                                .arg(value));
            // The defaults are already perceptual and with compensation, so the values alone
            // cannot show that --intent or --bpc was on the line. ColourOptions records it for the
            // checks after the loop.
            o.PerceptualIntent = value == QLatin1String("perceptual");
            o.ColourOptions = true;
        } else if ((name == QLatin1String("--bpc") || name == QLatin1String("--no-bpc"))
            && !hasValue) {
            // Both switches write the same field, so the last one on the line holds.
            o.BlackPointCompensation = name == QLatin1String("--bpc");
            o.ColourOptions = true;
        } else if (name == QLatin1String("--paper")) {
            // The id serves only as a test; Paper keeps the name as typed, for example "letter".
            if (PaperSizeId(value) < 0)
                return fail(QStringLiteral("Unbekanntes Papierformat \"%1\"").arg(value));
            o.Paper = value;
        } else if (name == QLatin1String("--landscape") && !hasValue) {
            o.Landscape = true;
        } else if (name == QLatin1String("--printer")) {
            if (value.isEmpty())
                return fail(
                    QStringLiteral("--printer braucht den Namen einer Druckerwarteschlange"));
            o.Printer = value;
        } else if (name == QLatin1String("--template")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--template braucht den Namen einer Vorlage"));
            o.Template = value;
        } else if (name == QLatin1String("--gray-wedge")) {
            bool ok = true;
            // Like --names, this takes its number only after '='. Without one, ok keeps its
            // starting value true and n is 1; "--gray-wedge=" has an empty value, which toInt
            // refuses.
            const int n = hasValue ? value.toInt(&ok) : 1;
            if (!ok || n < 0)
                return fail(QStringLiteral("Ungültige Graukeil-Position \"%1\" (0, 1, 2, ... "
                                           "in Schritten von 10 mm)")
                                .arg(value));
            o.GrayWedge = n;
        } else if (name == QLatin1String("--output")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--output braucht einen Dateinamen"));
            o.Output = value;
            // In the form with '=' the bytes after the first '=' are the name. Otherwise i already
            // stands on the value, so the whole word is the name, even one such as "a=b.pdf",
            // because eq was searched in the option word.
            if (raw)
                o.OutputBytes = eq > 0 ? rawArgs[i].mid(rawArgs[i].indexOf('=') + 1) : rawArgs[i];
        } else {
            return fail(
                QStringLiteral("Unbekannte Option \"%1\" (kelvora --help zeigt alle)").arg(arg));
        }
    }
    // Leaves before the combination checks, so "--help --landscape" is accepted without --print. A
    // word that fails inside the loop is still an error, even beside --help.
    if (o.Help || o.Version)
        return cl;
    if (o.NewWindow && o.Print)
        return fail(QStringLiteral("--new-window gilt nur ohne --print"));
    // Template and ColorFile are absent because the window can open with them too. HeightMM and
    // NameSizeMM need no test, being set only together with WidthMM and Names. The optionals are
    // tested for being filled, so "--frame 0" without --print is refused as well.
    const bool batchOnly = o.WidthMM || !o.PresetText.isEmpty() || o.FrameMM || o.Center
        || o.MarginsMM || o.AutoMargins || o.CutMarks || o.Names || o.Dpi || o.UseColorCorrection
        || !o.Paper.isEmpty() || o.Landscape || !o.Printer.isEmpty() || !o.Output.isEmpty()
        || o.GrayWedge || o.Scaling || o.Sharpen || o.Surface || o.Lossless
        || !o.PrinterProfile.isEmpty() || o.ColourOptions;
    if (batchOnly && !o.Print)
        return fail(QStringLiteral("Druckoptionen gelten nur mit --print"));
    if (o.ColourOptions && o.PrinterProfile.isEmpty())
        return fail(QStringLiteral("--intent, --bpc und --no-bpc gelten nur mit "
                                   "--printer-profile"));
    // A colour definition to print with is the correction to print through.
    if (o.Print && !o.ColorFile.isEmpty())
        o.UseColorCorrection = true;
    // Each of the two names a destination for the print. Having neither is no error here; the help
    // text promises the default printer for that case.
    if (!o.Printer.isEmpty() && !o.Output.isEmpty())
        return fail(QStringLiteral("--printer und --output schließen einander aus"));
    // Position 0 comes in here too, since the optional is tested for being filled and not for its
    // number. Print is certainly set by now, as GrayWedge is one of the options that need it.
    if (o.GrayWedge) {
        // Resolution, paper, orientation, destination and the colour options are not in this list,
        // so they may accompany the wedge.
        const bool pictureOptions = o.WidthMM || !o.PresetText.isEmpty() || o.FrameMM || o.Center
            || o.MarginsMM || o.AutoMargins || o.CutMarks || o.Names || !o.Template.isEmpty()
            || o.Scaling || o.Sharpen || o.Surface || o.Lossless;
        if (pictureOptions || !o.Files.isEmpty())
            return fail(QStringLiteral("--gray-wedge druckt nur den Graukeil: Bilder und "
                                       "Bildformat-Optionen gehören nicht dazu"));
        // A wedge has no files, so it must leave before the next check, which would refuse the
        // empty list.
        return cl;
    }
    // Without --print an empty list is fine: the window then simply opens with no pictures to
    // load.
    if (o.Print && o.Files.isEmpty())
        return fail(QStringLiteral("Keine Bilder zum Drucken angegeben"));
    return cl;
}

// Nothing here is derived from ValueOptions or the branches of ParseCommandLine, so an option,
// allowed value or default changed there has to be changed in this text by hand. Descriptions
// start at column 24; an option too long for that has its description on the following line.
QString CommandLineHelp()
{
    return QStringLiteral(
        "Aufruf: kelvora [--template DATEI.FMT] [--colour DATEI.kvc] [BILD...]\n"
        "        kelvora --print [OPTIONEN] [--] BILD...\n"
        "        kelvora --print --gray-wedge[=N] [--dpi N] [--output DATEI.pdf]\n"
        "\n"
        "Ohne --print öffnet Kelvora sein Fenster mit den angegebenen Bildern; läuft es schon,\n"
        "kommen die Bilder in das offene Fenster.\n"
        "Mit --print ordnet es die Bilder ohne Fenster auf Blättern an und druckt sie.\n"
        "\n"
        "Bildformat und Seite:\n"
        "  --format BxH          Bildformat in mm, z. B. 100x150 oder 76.9x76.9\n"
        "  --format \"10 x 15\"    eine Vorgabe aus dem Menü Bildformat, mit ihren Rändern\n"
        "  --template DATEI.FMT  eine gespeicherte Bildformatvorlage; die übrigen Optionen\n"
        "                        ändern sie (ohne --print: das Fenster öffnet mit ihr)\n"
        "  --frame MM            weißer Rand um jedes Bild (setzt \"Rand\")\n"
        "  --center              Bilder in ihrer Zelle zentrieren\n"
        "  --margins MM|auto     Seitenränder in mm, oder passend zum Drucker\n"
        "  --paper NAME          Papierformat, z. B. A4, A5, Letter\n"
        "  --landscape           Querformat\n"
        "\n"
        "Druck:\n"
        "  --cut-marks           Schnittmarken drucken\n"
        "  --names[=MM]          Dateinamen drucken (Texthöhe in mm, sonst 4)\n"
        "  --dpi N               Ausgabeauflösung in dpi\n"
        "  --scaling fine|fast   Bilder mit Lanczos-Filter verkleinern (fine, Standard)\n"
        "                        oder überzählige Pixel auslassen (fast)\n"
        "  --sharpen off|low|standard|high\n"
        "                        Ausgabeschärfe für das Papier (sonst off)\n"
        "  --paper-surface glossy|matte\n"
        "                        Papieroberfläche für die Ausgabeschärfe (sonst glossy)\n"
        "  --lossless            Bilder verlustfrei statt als JPEG hoher Qualität ablegen\n"
        "  --colour-correction   durch die gespeicherte Farbkorrektur drucken\n"
        "  --colour DATEI.kvc    durch die Farbkorrektur dieser Farbdefinition drucken\n"
        "                        (ohne --print: das Fenster öffnet mit ihr)\n"
        "  --printer-profile DATEI.icc\n"
        "                        die Bilder zuletzt in dieses Druckerprofil umrechnen (ein\n"
        "                        RGB-Profil; die Farbverwaltung des Druckertreibers aus)\n"
        "  --intent perceptual|relative\n"
        "                        Farbwiedergabe: Wahrnehmung (Vorgabe) oder relativ\n"
        "                        farbmetrisch\n"
        "  --bpc, --no-bpc       mit (Vorgabe) oder ohne Tiefenkompensierung\n"
        "  --printer NAME        auf diese Druckerwarteschlange drucken\n"
        "  --output DATEI.pdf    in eine PDF-Datei drucken\n"
        "                        (ohne beides: der Standarddrucker)\n"
        "  --gray-wedge[=N]      statt Bildern einen Graukeil durch die Farbkurven drucken,\n"
        "                        N x 10 mm unter dem oberen Rand (sonst 1); mit --dpi,\n"
        "                        --paper, --landscape, --printer, --output\n"
        "\n"
        "  --                    alles Weitere sind Dateinamen (auch wenn sie mit - beginnen)\n"
        "  --new-window          ein eigenes Fenster, auch wenn Kelvora schon läuft\n"
        "  --help                diese Hilfe\n"
        "  --version             die Version\n"
        "\n"
        "Liegen Bilder im nicht bedruckbaren Rand, bricht der Druck ab, außer mit --margins auto.\n"
        "Meldungen und der Fortschritt gehen auf die Standardfehlerausgabe.\n"
        "Rückgabewert: 0 alles gedruckt, 1 Druck fehlgeschlagen oder ein Bild nicht gedruckt,\n"
        "2 falscher Aufruf.\n");
}
