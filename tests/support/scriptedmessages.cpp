/*
 * Installs a message hook that logs each message and answers questions from a queue, for as long
 * as the object lives.
 */
#include "support/scriptedmessages.h"

#include <gtest/gtest.h>

ScriptedMessages::ScriptedMessages()
{
    m_previous = SetMessageHook([this](MessageKind kind, const QString& msg) {
        all << msg;
        if (kind == MessageKind::Info) {
            infos << msg;
            return true;
        }
        questions << msg;
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << msg.toStdString();
            return false;
        }
        bool answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

ScriptedMessages::~ScriptedMessages()
{
    // The hook captured this, so the earlier one must be back before the object is gone.
    SetMessageHook(std::move(m_previous));
}

void ScriptedMessages::Answer(std::initializer_list<bool> answers)
{
    m_answers.insert(m_answers.end(), answers.begin(), answers.end());
}
