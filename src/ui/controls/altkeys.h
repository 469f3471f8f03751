#pragma once
// Alt keys for the buttons, check boxes and radio buttons of a window.
#include <QChar>
#include <QSet>
#include <QString>

class QWidget;

// The Alt key of a control's text: the character after its '&' (not "&&"), lower case; null
// without one.
QChar AltKeyOf(const QString& text);

// Gives every button, check box and radio button below Scope that shows a text without an Alt
// key one of its own: the first letter of one of its words that neither another control of the
// scope nor Reserved uses, else another letter of its text (plain letters before umlauts and
// digits). Keys already named in the texts (of labels too) are kept. A control left without a
// free character is reached with Tab. Returns every key the scope now uses, Reserved included.
QSet<QChar> AssignAltKeys(QWidget& scope, QSet<QChar> reserved = {});
