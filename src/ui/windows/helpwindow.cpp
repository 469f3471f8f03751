#include "ui/windows/helpwindow.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace
{
struct Topic {
    const char* name;
    const char* html;
};

const Topic Topics[] = {
    { "Inhalt",
        "<h2>Kelvora Hilfe</h2>"
        "<p>Kelvora druckt Fotos auf gewöhnlichen Büro- und Fotodruckern. Es ordnet so viele "
        "Bilder "
        "eines gewählten Bildformats auf jedem Blatt an, wie darauf passen.</p>"
        "<h3>So geht es</h3><ol>"
        "<li>Bilder mit <b>Datei &gt; Bild zufügen</b>, einem Doppelklick in die Liste oder durch "
        "Ziehen aus dem Dateimanager aufnehmen (höchstens 500).</li>"
        "<li>Das Bildformat in Millimetern unter <b>Bildformat [mm]</b> eingeben oder im Menü "
        "<b>Bildformat</b> eine Vorgabe wählen. Mit <b>Rand</b> erhält jedes Bild einen weißen "
        "Rahmen.</li>"
        "<li>Die Seitenränder unter <b>Seitenränder [mm]</b> eingeben oder mit <b>Ränder "
        "Auto-Format</b> an den druckbaren Bereich des Druckers anpassen.</li>"
        "<li>Die Vorschau zeigt jedes Blatt maßstäblich; die Reiter unten wählen das Blatt.</li>"
        "<li>Mit <b>Drucken</b> werden alle Blätter gedruckt.</li></ol>"
        "<h3>Legende der Vorschau</h3><ul>"
        "<li>rot gepunktet: Druckerbereich (was der Drucker bedrucken kann)</li>"
        "<li>grau gestrichelt: Seitenränder</li><li>schwarz: Bildformat mit Rahmen</li></ul>" },
    { "T07Optionen",
        "<h2>Druck-Optionen</h2><p>Die Druckauflösung bestimmt, mit wie vielen Bildpunkten je Zoll "
        "die Bilder an den Drucker gehen. <b>Extrem</b> nutzt die volle Auflösung des Druckers, "
        "<b>Hoch</b> die Hälfte und <b>Niedrig</b> ein Viertel. Eine niedrigere Auflösung druckt "
        "schneller und braucht weniger Speicher.</p>" },
    { "T08Farbeinstellungen1",
        "<h2>Farbkorrektur</h2><p>Die Farbkorrektur passt Sättigung, Farbstich, Schwarz- und "
        "Weißpunkt, Gamma und Kontrast für den Drucker an.</p>" },
};

QPointer<QDialog> Window;
QTextBrowser* Browser = nullptr;
QString Shown;

void Show(const QString& topic)
{
    const Topic* found = &Topics[0];
    for (const Topic& t : Topics)
        if (topic == QLatin1String(t.name))
            found = &t;
    if (!Window) {
        Window = new QDialog;
        Window->setAttribute(Qt::WA_DeleteOnClose);
        Window->setWindowTitle(QStringLiteral("Kelvora Hilfe"));
        Window->resize(520, 440);
        auto* layout = new QVBoxLayout(Window);
        Browser = new QTextBrowser(Window);
        layout->addWidget(Browser);
    }
    Shown = QLatin1String(found->name);
    Browser->setHtml(QString::fromUtf8(found->html));
    Window->show();
    Window->raise();
}
} // namespace

void ShowHelpContents()
{
    Show(QStringLiteral("Inhalt"));
}

void ShowHelpTopic(const QString& topic)
{
    Show(topic);
}

QString CurrentHelpTopic()
{
    return Window ? Shown : QString();
}
