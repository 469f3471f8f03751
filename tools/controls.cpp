// kelvora_controls: one of each edit of the controls library on one window, to try them by hand:
// the three edit lists (the real-valued one named "Werte"), a linearised edit and two unit edit
// boxes ("Laenge" in m, mm or cm with spin buttons; "Temperatur" in degrees Celsius with a check
// box).
//
//   kelvora_controls [--load FILE] [--save FILE] [--screenshot FILE]
//
// --load reads the controls' states from the INI file FILE (section "Controls") before the window
// shows, --save writes them there when it closes (or at once with --screenshot); with
// --screenshot the window is drawn offscreen into FILE (PNG) instead of being shown.
#include "core/settings/settingsstore.h"
#include "ui/controls/editlist.h"
#include "ui/controls/formwalk.h"
#include "ui/controls/linearisededit.h"
#include "ui/controls/unitedit.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace
{

void Caption(QWidget* window, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, window);
    label->move(x, y);
}

// Places the controls at fixed positions, as a window description would.
void BuildWindow(QWidget& window)
{
    window.setObjectName(QStringLiteral("Controls"));
    window.setWindowTitle(QStringLiteral("Kelvora – Eingabeelemente"));

    Caption(&window, QStringLiteral("Texte"), 10, 8);
    auto* plain = new EditList(&window);
    plain->setObjectName(QStringLiteral("Texte"));
    plain->move(10, 28);

    Caption(&window, QStringLiteral("Werte"), 157, 8);
    auto* values = new RealEditList(&window);
    values->setObjectName(QStringLiteral("Werte"));
    values->SetDecimals(2);
    values->move(157, 28);

    Caption(&window, QStringLiteral("Schritte"), 304, 8);
    auto* steps = new RealSpinEditList(&window);
    steps->setObjectName(QStringLiteral("Schritte"));
    steps->move(304, 28);

    Caption(&window, QStringLiteral("Kalibriertabelle oder Konstante:"), 10, 162);
    auto* table = new LinearisedEdit(&window);
    table->setObjectName(QStringLiteral("Kennlinie"));
    table->setText(QStringLiteral("1.0"));
    table->setGeometry(10, 182, 200, 24);
    table->Update();

    auto* length = new UnitEdit(&window);
    length->setObjectName(QStringLiteral("Laenge"));
    length->SetCaption(QStringLiteral("Länge"));
    length->SetUnitList({ "m|1|3", "mm|1000|0", "cm|/0.01|1" });
    length->SetUpDownVisible(true);
    length->SetIncrement(0.1);
    length->SetValue(0.25);
    length->setGeometry(10, 220, 260, 24);

    auto* temperature = new UnitEdit(&window);
    temperature->setObjectName(QStringLiteral("Temperatur"));
    temperature->SetCaption(QStringLiteral("Temperatur"));
    temperature->SetUnitList({ QStringLiteral("°C|1|1") });
    temperature->SetCheckBoxVisible(true);
    temperature->SetChecked(true);
    temperature->SetValue(20.5);
    temperature->setGeometry(10, 252, 260, 24);

    window.resize(451, 290);
}

int Usage()
{
    std::fprintf(
        stderr, "Aufruf: kelvora_controls [--load DATEI] [--save DATEI] [--screenshot DATEI]\n");
    return 2;
}

// Runs the form walk on Window with the INI file File; false (and a message) when it fails.
bool Walk(QWidget& window, const char* file, bool save)
{
    try {
        SettingsStore store = SettingsStore::CreateIniFile(QString::fromLocal8Bit(file));
        if (save) {
            SaveForm(store, window);
            store.UpdateFile();
        } else
            LoadForm(store, window);
        return true;
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* screenshot = nullptr;
    const char* load = nullptr;
    const char* save = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            screenshot = argv[++i];
        else if (std::strcmp(argv[i], "--load") == 0 && i + 1 < argc)
            load = argv[++i];
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc)
            save = argv[++i];
        else
            return Usage();
    }
    if (screenshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a picture needs no display
    QApplication app(argc, argv);
    QWidget window;
    BuildWindow(window);
    if (load && !Walk(window, load, false))
        return 1;
    if (!screenshot) {
        window.show();
        const int status = app.exec();
        return save && !Walk(window, save, true) ? 1 : status;
    }
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(screenshot), "PNG")) {
        std::fprintf(stderr, "Das Bild \"%s\" kann nicht geschrieben werden.\n", screenshot);
        return 1;
    }
    return save && !Walk(window, save, true) ? 1 : 0;
}
