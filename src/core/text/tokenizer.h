#pragma once
// Splits a line of text into tokens separated by any character of a caller-given delimiter set
// (NUL included). Positions are 1-based character positions into the text, as the callers count
// them: Start is where the current token begins, Stop the position just after it (0 before the
// first token). A plain value: each caller keeps its own, no instance is shared between threads.
#include <QString>

class Tokenizer
{
public:
    Tokenizer() = default;
    explicit Tokenizer(const QString& text);

    // Starts over on Text: Len := its length, Start := 1, Stop := 0.
    void SetText(const QString& text);

    // The next run of characters that are not in Delims; empty when none is left. Runs of
    // delimiters never give empty tokens, and delimiters before the first token are skipped.
    QString NextToken(const QString& delims);

    // Everything after the current token with leading and trailing characters up to the blank
    // (blanks and control characters) removed; afterwards NextToken returns nothing more.
    QString RestOfText();

    const QString& Text() const { return m_text; }
    qsizetype Len() const { return m_len; }
    qsizetype Start() const { return m_start; }
    qsizetype Stop() const { return m_stop; }

private:
    // Character at 1-based Pos, which lies within 1..Len.
    QChar At(qsizetype pos) const { return m_text[pos - 1]; }

    QString m_text;
    qsizetype m_len = 0; // characters still to consider, from position 1
    qsizetype m_start = 1;
    qsizetype m_stop = 0;
};
