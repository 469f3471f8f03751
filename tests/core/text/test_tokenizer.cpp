/*
 * Checks the splitting of a text at a set of delimiter characters. NextToken walks through the
 * text and returns an empty string once nothing is left; RestOfText takes the remainder and ends
 * the walk, and SetText begins a new one. The position is kept in the Tokenizer, so the order of
 * the calls matters.
 */
#include "core/text/tokenizer.h"
#include "support/qstringprinter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace
{

// A QString that may hold NUL characters.
QString Text(const char* bytes, size_t size)
{
    // The explicit size keeps NUL characters, at which a plain C string would end.
    return QString::fromLatin1(bytes, qsizetype(size));
}

template <size_t N> QString Text(const char (&bytes)[N])
{
    // N counts the closing NUL of the literal, which is not part of the text.
    return Text(bytes, N - 1);
}

// Every token of Text, then three calls more that must all be empty.
QStringList AllTokens(const QString& text, const QString& delims)
{
    Tokenizer t(text);
    QStringList tokens;
    // An empty token can serve as the end mark because runs of delimiters are skipped.
    for (QString token = t.NextToken(delims); !token.isEmpty(); token = t.NextToken(delims))
        tokens.append(token);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.NextToken(delims), QString()) << "after " << tokens.size() << " tokens";
    return tokens;
}

} // namespace

TEST(Tokenizer, SplitsAtAnyDelimiterAndSkipsRuns)
{
    struct Case {
        const char* name;
        QString text;
        QString delims;
        QStringList tokens;
    };
    const Case cases[] = {
        { "data line", Text("  12.5, 3 ;PENUP"), Text(" ,;"), { "12.5", "3", "PENUP" } },
        { "empty text", QString(), Text(" "), {} },
        { "delimiters only", Text(" ,; ,"), Text(" ,;"), {} },
        { "no delimiter in text", Text("abc"), Text(" "), { "abc" } },
        { "single character", Text("x"), Text(" "), { "x" } },
        { "delimiter at the end", Text("a b "), Text(" "), { "a", "b" } },
        { "NUL as delimiter", Text("\0a\0\0b\0", 6), Text("\0", 1), { "a", "b" } },
        { "NUL inside a token", Text("a\0b c", 5), Text(" "), { Text("a\0b", 3), "c" } },
        { "empty delimiter set", Text(" a b "), QString(), { " a b " } },
        { "only exact characters", Text("aAbB"), Text("A"), { "a", "bB" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllTokens(c.text, c.delims), c.tokens) << c.name;
}

// Stop lies one past the token, so Stop - Start is its length: 4 - 2 = 2 for "ab" and 7 - 5 = 2
// for "cd".
TEST(Tokenizer, PositionsAreOneBasedAroundTheToken)
{
    Tokenizer t(QStringLiteral(" ab,cd"));
    EXPECT_EQ(t.Start(), 1);
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_EQ(t.Len(), 6);
    EXPECT_EQ(t.NextToken(QStringLiteral(" ,")), QStringLiteral("ab"));
    EXPECT_EQ(t.Start(), 2);
    EXPECT_EQ(t.Stop(), 4); // the ',' after "ab"
    EXPECT_EQ(t.NextToken(QStringLiteral(" ,")), QStringLiteral("cd"));
    EXPECT_EQ(t.Start(), 5);
    EXPECT_EQ(t.Stop(), 7); // one past the end
}

TEST(Tokenizer, RestOfTextIsTrimmedAndEndsTheSplit)
{
    struct Case {
        const char* name;
        QString text;
        int tokensBefore;
        QString rest;
    };
    const Case cases[] = {
        { "after one token", Text("unit  mm per inch \t\r"), 1, "mm per inch" },
        { "before any token", Text(" \a whole line \b"), 0, "whole line" },
        { "after the last token", Text("a b"), 2, "" },
        { "after the end was reached", Text("a "), 3, "" },
        { "control characters trimmed at the ends only", Text("a \x01x\x02y "), 1, Text("x\x02y") },
        { "empty text", QString(), 0, "" },
    };
    for (const Case& c : cases) {
        Tokenizer t(c.text);
        // Calls beyond the last token are allowed: "a " has one token but gets three calls.
        for (int i = 0; i < c.tokensBefore; ++i)
            t.NextToken(QStringLiteral(" "));
        EXPECT_EQ(t.RestOfText(), c.rest) << c.name;
        EXPECT_EQ(t.NextToken(QStringLiteral(" ")), QString()) << c.name;
        // Taking the rest may shorten the held text but must not lengthen it.
        EXPECT_LE(t.Len(), c.text.size()) << c.name;
    }
}

TEST(Tokenizer, SetTextStartsOver)
{
    Tokenizer t(QStringLiteral("a b"));
    t.NextToken(QStringLiteral(" "));
    t.RestOfText();
    // RestOfText has ended the split, so the new text must undo that state as well.
    t.SetText(QStringLiteral("c d"));
    EXPECT_EQ(t.NextToken(QStringLiteral(" ")), QStringLiteral("c"));
    EXPECT_EQ(t.NextToken(QStringLiteral(" ")), QStringLiteral("d"));
}
