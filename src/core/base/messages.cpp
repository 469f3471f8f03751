/*
 * Sends information and questions to one replaceable hook, or to standard error while none is set.
 */
#include "core/base/messages.h"

#include <cstdio>

namespace
{
MessageHook& Hook()
{
    // Created at the first call, so a hook can be set however early.
    static MessageHook hook;
    return hook;
}

bool ToStandardError(MessageKind kind, const QString& msg)
{
    std::fprintf(stderr, "Kelvora: %s\n", msg.toLocal8Bit().constData());
    return kind == MessageKind::Info; // nobody can answer a question here: "Nein"
}
} // namespace

void ShowInfo(const QString& msg)
{
    if (Hook())
        Hook()(MessageKind::Info, msg);
    else
        ToStandardError(MessageKind::Info, msg);
}

bool AskYesNo(const QString& msg)
{
    return Hook() ? Hook()(MessageKind::Question, msg)
                  : ToStandardError(MessageKind::Question, msg);
}

MessageHook SetMessageHook(MessageHook hook)
{
    // Taken out before the new hook overwrites it, so the caller can put it back later.
    MessageHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}
