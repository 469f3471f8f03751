/*
 * Finds and hands out Alt keys in two passes: the first collects the keys already named by buttons
 * and labels, the second puts '&' before a free character in the texts that have none. Both work
 * on one set, which grows with each key given, so buttons earlier in the list choose first.
 */
#include "ui/controls/altkeys.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <functional>

QChar AltKeyOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toLower();
        ++i; // "&&" shows one '&'
    }
    return QChar();
}

QSet<QChar> AssignAltKeys(QWidget& scope, QSet<QChar> reserved)
{
    QSet<QChar>& used = reserved;
    const QList<QAbstractButton*> buttons = scope.findChildren<QAbstractButton*>();
    for (const QAbstractButton* b : buttons)
        if (const QChar c = AltKeyOf(b->text()); !c.isNull())
            used.insert(c);
    // Only a label with a buddy counts, because QLabel treats '&' as a key marker only then.
    for (const QLabel* l : scope.findChildren<QLabel*>())
        if (l->buddy())
            if (const QChar c = AltKeyOf(l->text()); !c.isNull())
                used.insert(c);
    // The character at I is free and may carry the key.
    auto free = [&used](const QString& text, qsizetype i, const std::function<bool(QChar)>& kind) {
        const QChar c = text[i].toLower();
        return kind(c) && !used.contains(c);
    };
    const std::function<bool(QChar)> plain = [](QChar c) { return c >= u'a' && c <= u'z'; };
    const std::function<bool(QChar)> any = [](QChar c) { return c.isLetterOrNumber(); };
    for (QAbstractButton* b : buttons) {
        const QString text = b->text();
        // A text holding just "&&" has no key but is skipped too.
        if (text.isEmpty() || !AltKeyOf(text).isNull() || text.contains(u'&'))
            continue;
        qsizetype at = -1;
        for (qsizetype i = 0; i < text.size() && at < 0; ++i)
            if ((i == 0 || !text[i - 1].isLetterOrNumber()) && free(text, i, plain))
                at = i;
        // Reached without a free word start: with 's' taken, "Save" becomes "S&ave". Once at is
        // set, the remaining loops end at once.
        for (const auto* kind : { &plain, &any })
            for (qsizetype i = 0; i < text.size() && at < 0; ++i)
                if (free(text, i, *kind))
                    at = i;
        if (at < 0)
            continue;
        used.insert(text[at].toLower());
        b->setText(text.left(at) + u'&' + text.mid(at));
    }
    return used;
}
