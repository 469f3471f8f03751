/*
 * Holds the German help pages as one constant table and hands it out whole. Each row consists of
 * three strings: the key other pages link to, the title and the HTML body. The body is written as
 * adjacent literals that the compiler joins with nothing between them, so a space between words
 * has to stand inside one of the quotes. Characters with a meaning in HTML are escaped, as in
 * "Datei &gt; Bild zufügen". The umlauts are plain characters in the literals, so the source's
 * encoding has to be kept when the text is edited.
 */
#include "ui/windows/helptopics.h"

namespace
{
// Links between the pages name the topic ("<a href='T07Optionen'>").
const HelpTopic kTopics[] = {
    { "Inhalt", "Inhalt",
        "<h2>Kelvora Hilfe</h2>"
        "<p>Kelvora druckt Fotos auf gewöhnlichen Büro- und Fotodruckern. Es ordnet so viele "
        "Bilder eines gewählten Bildformats auf jedem Blatt an, wie darauf passen, und zeigt "
        "jedes Blatt vorher maßstäblich an.</p>"
        "<h3>So geht es</h3><ol>"
        "<li>Bilder mit <b>Datei &gt; Bild zufügen</b>, einem Doppelklick in die Liste oder durch "
        "Ziehen aus dem Dateimanager aufnehmen (höchstens 500).</li>"
        "<li>Das Bildformat in Millimetern unter <b>Bildformat [mm]</b> eingeben oder im Menü "
        "<b>Bildformat</b> eine Vorgabe wählen.</li>"
        "<li>Die Seitenränder eingeben oder mit <b>Ränder Auto-Format</b> an den druckbaren "
        "Bereich des Druckers anpassen.</li>"
        "<li>Mit <b>Drucker einrichten</b> Drucker, Papier und Ausrichtung wählen.</li>"
        "<li>Mit <b>Drucken</b> werden alle Blätter gedruckt.</li></ol>"
        "<h3>Fenster</h3><ul>"
        "<li><a href='T01Hauptfenster'>Hauptfenster</a>: Bilderliste, Vorschau und Eingaben</li>"
        "<li><a href='T02Menue'>Menüs des Hauptfensters</a></li>"
        "<li><a href='T03Druckereinrichten'>Drucker einrichten</a></li>"
        "<li><a href='T07Optionen'>Druck-Optionen</a>: die Druckauflösung</li>"
        "<li><a href='T04Druck'>Druck</a>: das Fortschrittsfenster beim Drucken</li>"
        "<li><a href='T08Farbeinstellungen1'>Farbkorrektur</a></li>"
        "<li><a href='T09Farbtest'>Farbtest</a></li>"
        "<li><a href='T10Graukeil'>Graukeil</a></li>"
        "<li><a href='T05Startbild'>Startbild und Info</a></li></ul>"
        "<p>Zahlen werden mit Punkt oder Komma eingegeben (<i>89.5</i> oder <i>89,5</i>); "
        "angezeigt und in Dateien gespeichert werden sie mit Punkt. <b>F1</b> öffnet in jedem "
        "Fenster seine Hilfeseite.</p>" },

    { "T01Hauptfenster", "Hauptfenster",
        "<h2>Hauptfenster</h2>"
        "<p>Links die Vorschau des gewählten Blatts, in der Mitte die Liste der Bilder, rechts "
        "die Eingaben. Alle Längen sind Millimeter auf dem Papier, gemessen von der oberen "
        "linken Papierecke.</p>"
        "<h3>Vorschau</h3><p>Zeigt ein Blatt maßstäblich: rot gepunktet der Bereich, den der "
        "Drucker bedrucken kann, grau gestrichelt die Seitenränder, schwarz jedes Bild mit "
        "seinem Rahmen. Die Reiter <b>1</b>, <b>2</b>, ... unter der Vorschau wählen das Blatt. "
        "Passt das Bildformat nicht einmal auf das Blatt, steht dort <i>Bildformat größer als "
        "Druckseite</i>. Der senkrechte Balken zwischen Vorschau und Liste verschiebt die "
        "Grenze.</p>"
        "<h3>Bilderliste</h3><p>Spalten: Nr., Bild (Dateiname), Breite und Höhe in Bildpunkten, "
        "Dateiname mit Ordner, ppi, Farbraum (aus dem Farbprofil des Bildes). Doppelklick öffnet "
        "die Dateiauswahl; <b>Entf</b> entfernt die "
        "markierten Bilder aus der Liste (die Dateien bleiben). Während des Ladens fragt "
        "<b>Esc</b>, ob abgebrochen werden soll.</p>"
        "<h3>Bildformat [mm]</h3><ul>"
        "<li><b>Breite</b>, <b>Höhe</b>: Größe jedes Bilds in mm, mindestens 1 mm. Beispiel: "
        "100 x 150 für 10 x 15-Abzüge. Die Pfeile ändern um 1 mm.</li>"
        "<li>Kettenknopf <i>Seitenverhältnis konstant</i>: gedrückt, folgt die andere Seite im "
        "gemerkten Verhältnis (Breite 70 auf 71 bei 70 x 90 ergibt Höhe 91.3).</li>"
        "<li><b>Rand</b>: weißer Rahmen der angegebenen Breite in mm um jedes Bild, z. B. 5.</li>"
        "<li><b>Zentriert (Rahmen)</b>: Bild mittig in seine Zelle statt an die innere obere "
        "linke Rahmenecke.</li></ul>"
        "<p><b>Bild Auto-Format</b> passt das Format an die Proportionen des ersten Bilds an.</p>"
        "<h3>Optionen</h3><ul>"
        "<li><b>Farbkorrektur aktiv</b>: die Bilder gehen durch die "
        "<a href='T08Farbeinstellungen1'>Farbkorrektur</a>; die Vorschau zeigt das.</li>"
        "<li><b>Schnittmarken</b>: kleine Winkel (1 mm) an den Ecken jedes Rahmens.</li>"
        "<li><b>Text (mm)</b>: druckt den Dateinamen jedes Bilds in der angegebenen Höhe, "
        "z. B. 4 mm.</li></ul>"
        "<h3>Seitenränder [mm]</h3><p><b>oben</b>, <b>links</b>, <b>unten</b>, <b>rechts</b>: "
        "Abstand vom Papierrand, in dem nichts gedruckt wird, z. B. 5. Negative Werte sind "
        "erlaubt. <b>Ränder Auto-Format</b> setzt sie auf den Rand, den der Drucker nicht "
        "bedrucken kann (abzüglich des Rahmens), so nutzen die Bilder den ganzen druckbaren "
        "Bereich.</p>"
        "<h3>Knöpfe</h3><ul>"
        "<li><b>Farbkorrektur</b>: öffnet die <a href='T08Farbeinstellungen1'>Farbkorrektur</a>."
        "</li><li><b>Drucker einrichten</b>: <a href='T03Druckereinrichten'>Drucker, Papier, "
        "Ausrichtung</a>.</li>"
        "<li><b>Drucken</b>: druckt alle Bilder der Liste (<a href='T04Druck'>Druck</a>).</li>"
        "</ul><p>Siehe auch: <a href='T02Menue'>Menüs</a>, <a href='Inhalt'>Inhalt</a>.</p>" },

    { "T02Menue", "Menüs des Hauptfensters",
        "<h2>Menüs des Hauptfensters</h2>"
        "<p>Jeder Menüeintrag ist mit Alt und dem unterstrichenen Buchstaben erreichbar.</p>"
        "<h3>Datei</h3><ul>"
        "<li><b>Bild zufügen</b>: Bilddateien auswählen und an die Liste anhängen.</li>"
        "<li><b>Bilder löschen</b>: markierte Bilder aus der Liste entfernen.</li>"
        "<li><b>Farbkorrektur</b>: öffnet die <a href='T08Farbeinstellungen1'>Farbkorrektur</a>."
        "</li><li><b>Druckeauflösung ...</b>: öffnet die <a href='T07Optionen'>Druck-Optionen"
        "</a>.</li>"
        "<li><b>Drucker einrichten</b>: siehe <a href='T03Druckereinrichten'>Drucker "
        "einrichten</a>.</li>"
        "<li><b>Drucken</b>: druckt alle Blätter.</li>"
        "<li><b>Ende</b>: beendet Kelvora; ein laufender Druck wird nach Rückfrage beendet.</li>"
        "</ul><h3>Bildformat</h3><ul>"
        "<li><b>Rahmen Auto-Format</b>: Format nach den Proportionen des ersten Bilds.</li>"
        "<li><b>Quer &lt;-&gt; Hoch</b>: tauscht Breite und Höhe.</li>"
        "<li><b>Speichern</b>, <b>Format Laden</b>: Bildformat, Ränder und Optionen als "
        "Vorlage (.fmt) speichern und wieder laden.</li>"
        "<li><b>Randlos</b>, <b>Mit Rand</b>, <b>Standard</b>: Vorgaben, z. B. <i>8x (10 x 7)"
        "</i> für acht Bilder 100 x 70 mm je A4-Blatt oder <i>10 x 15</i> für Fotoabzüge.</li>"
        "</ul><h3>Druckseite</h3><ul>"
        "<li><b>Seitenrand Auto-Format</b>: Ränder auf den nicht bedruckbaren Rand des "
        "Druckers setzen.</li>"
        "<li><b>Seitenrand 0mm</b>, <b>5mm</b>, <b>10 mm</b>: alle vier Ränder auf diesen "
        "Wert.</li></ul>"
        "<h3>Hilfe</h3><ul><li><b>Kelvora Hilfe</b>: diese Hilfe.</li>"
        "<li><b>Info</b>: zeigt das <a href='T05Startbild'>Startbild</a>.</li></ul>" },

    { "T03Druckereinrichten", "Drucker einrichten",
        "<h2>Drucker einrichten</h2><ul>"
        "<li><b>Drucker</b>: eine Druckerwarteschlange des Systems oder <b>PDF-Datei</b>.</li>"
        "<li><b>Datei</b>, <b>Durchsuchen ...</b>: nur bei PDF-Datei: wohin gedruckt wird, "
        "z. B. <i>~/Dokumente/Kelvora-Druck.pdf</i>.</li>"
        "<li><b>Papierformat</b>: die Papiergrößen, die der gewählte Drucker kennt, mit ihren "
        "Maßen in mm, z. B. <i>A4 (210 x 297 mm)</i>.</li>"
        "<li><b>Papierzufuhr</b>: der Papierschacht, nur bei Druckern mit mehreren.</li>"
        "<li><b>Ausrichtung</b>: <b>Hochformat</b> oder <b>Querformat</b>.</li></ul>"
        "<p><b>OK</b> übernimmt die Wahl, <b>Abbrechen</b> lässt alles, wie es war. Die "
        "Vorschau folgt danach dem Papier des Druckers. Die Druckauflösung stellen die "
        "<a href='T07Optionen'>Druck-Optionen</a> ein.</p>" },

    { "T04Druck", "Druck",
        "<h2>Druck</h2><p>Während des Drucks zeigt dieses Fenster, was geschieht (<i>lade Bild "
        "3</i>, <i>korrigiere Bild 3</i>, <i>drucke Bild 3</i>) und darunter, beim wievielten "
        "Bild und Blatt der Druck ist, z. B. <i>Bild 3 von 12, Seite 1 von 2</i>.</p>"
        "<p><b>Esc</b> fragt, ob der Druck abgebrochen werden soll; bei Ja werden die bis dahin "
        "gezeichneten Blätter noch ausgegeben, ohne leeres Blatt. Ein Doppelklick blendet das "
        "Fenster aus; der Druck läuft weiter. Wird das Hauptfenster während des Drucks "
        "geschlossen, fragt Kelvora ebenso und beendet sich danach.</p>" },

    { "T05Startbild", "Startbild und Info",
        "<h2>Startbild</h2><p>Beim Start zeigt Kelvora kurz sein Startbild; es schließt sich "
        "nach 8 Sekunden, bei einem Klick darauf oder wenn ein anderes Fenster aktiv wird. "
        "Kelvora lädt währenddessen schon die Bilder. <b>Hilfe &gt; Info</b> oder ein "
        "Doppelklick auf die Eingabeseite des Hauptfensters zeigt es erneut.</p>" },

    { "T07Optionen", "Druck-Optionen",
        "<h2>Druck-Optionen</h2><p>Die Druckauflösung (<b>dpi</b>, Bildpunkte je Zoll) "
        "bestimmt, mit wie vielen Bildpunkten die Bilder an den Drucker gehen. Beispiel: ein "
        "Bild 100 mm breit bei 300 dpi wird mit 1181 Bildpunkten Breite gedruckt.</p><ul>"
        "<li><b>Extrem</b>: die volle Auflösung des Druckers, z. B. 600.</li>"
        "<li><b>Hoch</b>: die Hälfte, z. B. 300.</li>"
        "<li><b>Niedrig</b>: ein Viertel, z. B. 150.</li></ul>"
        "<p>Jeder andere Wert kann eingetippt werden; mindestens 10 dpi werden gedruckt. Eine "
        "niedrigere Auflösung druckt schneller und braucht weniger Speicher. Eine neue "
        "Auflösung gilt auch während eines Drucks ab dem nächsten Bild. <b>OK</b> schließt das "
        "Fenster; die Werte bleiben bis zum nächsten Start erhalten.</p>"
        "<h3>Farbmanagement</h3><p>Jedes Bild wird aus seinem eigenen Farbraum gelesen (sein "
        "ICC-Profil, z. B. Adobe RGB oder Display P3; ohne Angabe sRGB); die Liste zeigt ihn in "
        "der Spalte <b>Farbraum</b>. Vorschau, Farbtest und Farbkorrektur sehen alle Bilder in "
        "sRGB.</p><ul>"
        "<li><b>Druckerprofil</b>: mit <b>Wählen...</b> ein ICC-Profil (.icc, .icm) für Drucker "
        "und Papier, mit <b>keines</b> ohne. Mit einem Profil werden die Bilder zuletzt, nach "
        "der Farbkorrektur, in dieses Profil umgerechnet. Nur RGB-Druckerprofile sind möglich. "
        "<b>Die Farbverwaltung des Druckertreibers muss dann ausgeschaltet sein</b>, sonst "
        "werden die Farben zweimal umgerechnet.</li>"
        "<li><b>Farbwiedergabe</b>: <i>Wahrnehmung</i> staucht alle Farben in den Farbumfang "
        "des Druckers und erhält ihre Abstufungen; <i>Relativ farbmetrisch</i> druckt die "
        "erreichbaren Farben genau und schneidet die übrigen ab.</li>"
        "<li><b>Tiefenkompensierung</b>: das tiefste Schwarz des Bildes wird das tiefste "
        "Schwarz des Papiers; so bleiben Schattenzeichnungen erhalten.</li></ul>" },

    { "T08Farbeinstellungen1", "Farbkorrektur",
        "<h2>Farbkorrektur</h2><p>Passt die Farben der Bilder an den Drucker an. Sie wirkt nur, "
        "wenn im Hauptfenster <b>Farbkorrektur aktiv</b> angekreuzt ist.</p>"
        "<h3>Farbsättigung</h3><p>Sechs Schieber für Rot, Gelb, Grün, Cyan, Blau und Magenta: "
        "der Faktor der Sättigung dieses Farbtons, von 0 (farblos) über 1.00 (unverändert) bis "
        "2 (doppelt). Beispiel: Rot 1.20 macht rote Töne kräftiger. <b>Tiefen</b>, "
        "<b>Mitteltöne</b>, <b>Lichter</b> oder <b>Alle</b> wählen den Helligkeitsbereich, "
        "für den die Schieber gelten. <b>koppeln</b> bewegt alle Schieber gemeinsam. "
        "<b>reset</b> setzt alle Faktoren auf 1. Die Grafik zeigt, welche Farben wie stark "
        "geändert werden.</p>"
        "<h3>Farbstich</h3><p>Zwei Farbkreise: der Punkt im linken verschiebt die Farbe der "
        "Tiefen (<b>Schwarzpunkt</b>), der im rechten die der Lichter (<b>Weißpunkt</b>); in "
        "der Mitte ist keine Verschiebung. <b>Schwarz</b> und <b>Weiß</b> heben den dunkelsten "
        "bzw. senken den hellsten Ton. <b>Gamma</b> hellt die Mitteltöne je Farbkanal auf "
        "(über 1) oder dunkelt sie ab; <b>S-Kontrast</b> verstärkt den Kontrast in den "
        "Mitteltönen. <b>Umkehren</b> kehrt Farbstich, Gamma, Kontrast, Schwarz und Weiß um "
        "(zweimal gedrückt ist alles wie vorher); die <b>reset</b>-Knöpfe stellen die Werte "
        "zurück. Der Streifen zeigt die drei Tonkurven.</p>"
        "<h3>Knöpfe</h3><ul><li><b>Laden</b>, <b>Speichern</b>: Farbkorrektur als Datei "
        "(.kvc).</li><li><b>Testbild</b>: öffnet den <a href='T09Farbtest'>Farbtest</a>.</li>"
        "<li><b>Graukeil drucken</b>: druckt einen <a href='T10Graukeil'>Graukeil</a>.</li>"
        "</ul><p>Die Einstellungen bleiben bis zum nächsten Start erhalten.</p>" },

    { "T09Farbtest", "Farbtest",
        "<h2>Farbtest</h2><p>Zeigt ein Bild der Liste zweimal: links unverändert "
        "(<b>Original</b>), rechts mit der aktuellen Farbkorrektur (<b>Korrigiert</b>). Die "
        "Pfeile blättern durch die Liste. Mit gedrückter linker Maustaste über dem linken Bild "
        "einen Ausschnitt aufziehen: er wird in beiden Hälften in voller Auflösung gezeigt. "
        "Ist die <a href='T08Farbeinstellungen1'>Farbkorrektur</a> offen, zeigt das Feld oben "
        "links die Farbe unter der Maus.</p>" },

    { "T10Graukeil", "Graukeil",
        "<h2>Graukeil</h2><p>Druckt einen Verlauf von Schwarz nach Weiß durch die Tonkurven der "
        "<a href='T08Farbeinstellungen1'>Farbkorrektur</a>; so zeigt sich auf Papier, was die "
        "Kurven mit neutralen Tönen machen. <b>Oberer Rand</b> gibt an, wie weit unten der Keil "
        "steht, in Schritten von 10 mm (Beispiel: 3 heißt 30 mm). Nach jedem Druck rückt der "
        "Wert um eins weiter, so passen mehrere Keile untereinander auf ein Blatt.</p>" },
};
} // namespace

// Links in the pages are bound to the rows by the key's text alone. The compiler does not check
// them, so renaming or removing a key means searching the bodies for its href. The pages also
// repeat values that the program computes or fixes elsewhere, and these have to change together:
// 100 mm at 300 dpi is 100 / 25.4 * 300, about 1181 pixels; width 71 at the ratio 70 x 90 gives 71
// * 90 / 70, about 91.3; and wedge position 3 means 30 mm because the steps are 10 mm.
std::span<const HelpTopic> HelpTopics()
{
    // The span takes its length from the array, so a new row needs no count to be adjusted. It
    // copies nothing and points into a table with static lifetime, so callers may keep it or a
    // reference to a row. The rows come in the order written, with the contents page first.
    return kTopics;
}
