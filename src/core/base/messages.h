#pragma once
// The two message boxes through which every message reaches the user: an information box and a
// yes/no question. The windows install real boxes at start-up; tests install a scripted hook;
// without either (the batch mode), messages go to standard error and questions answer "Nein".
#include <QString>

#include <functional>

enum class MessageKind { Info, Question };

// Shows Msg; the answer of an information box is ignored.
using MessageHook = std::function<bool(MessageKind kind, const QString& msg)>;

void ShowInfo(const QString& msg);
bool AskYesNo(const QString& msg);

// Installs Hook (an empty one restores the standard-error default); returns the previous hook.
MessageHook SetMessageHook(MessageHook hook);
