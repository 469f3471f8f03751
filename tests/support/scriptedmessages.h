#pragma once
// Answers ShowInfo/AskYesNo from a script and records every message, so that no test blocks on a
// modal box. A question with no scripted answer left fails the test and answers "Nein".
#include "core/base/messages.h"

#include <QString>
#include <QStringList>

#include <deque>

class ScriptedMessages
{
public:
    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    // Queues the answers to the next questions, in order.
    void Answer(std::initializer_list<bool> answers);

    QStringList infos; // texts of the information boxes, in order
    QStringList questions; // texts of the questions, in order
    QStringList all; // every message, in order

private:
    std::deque<bool> m_answers;
    MessageHook m_previous;
};
