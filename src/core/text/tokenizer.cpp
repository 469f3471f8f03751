#include "core/text/tokenizer.h"

Tokenizer::Tokenizer(const QString& text)
{
    SetText(text);
}

void Tokenizer::SetText(const QString& text)
{
    m_text = text;
    m_len = text.size();
    m_start = 1;
    m_stop = 0;
}

QString Tokenizer::NextToken(const QString& delims)
{
    if (m_stop >= m_len)
        return QString();
    m_start = m_stop + 1;
    while (delims.contains(At(m_start))) {
        ++m_start;
        if (m_start > m_len) {
            m_stop = m_start;
            return QString();
        }
    }
    m_stop = m_start + 1;
    while (m_stop <= m_len && !delims.contains(At(m_stop)))
        ++m_stop;
    // The delimiter at Stop, if any, is passed over by the next call, which begins at Stop + 1.
    return m_text.mid(m_start - 1, m_stop - m_start);
}

QString Tokenizer::RestOfText()
{
    m_start = m_stop + 1;
    qsizetype first = m_stop + 1;
    qsizetype last = m_len;
    while (first <= last && At(first) <= u' ')
        ++first;
    while (last >= first && At(last) <= u' ')
        --last;
    const QString rest = first <= last ? m_text.mid(first - 1, last - first + 1) : QString();
    // Stop lies one past Len once the last token has been passed; Len never grows beyond the
    // text.
    if (m_stop < m_len)
        m_len = m_stop;
    return rest;
}
