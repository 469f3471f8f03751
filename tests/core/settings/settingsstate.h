#pragma once
// One whole state of 90 settings values, as the program writes them at exit: a number in
// three sections and three types, so that a mixed state is easy to see.
#include "core/settings/settingsstore.h"

#include <functional>
#include <optional>

inline const QString TestKey = QStringLiteral("\\Software\\KVR");
constexpr int StateValues = 30; // per kind; three kinds

// Written tells the number of values written so far after each one.
inline void WriteState(
    SettingsStore& store, int state, const std::function<void(int)>& written = nullptr)
{
    for (int i = 0; i < StateValues; ++i) {
        store.WriteInteger("Form4", QStringLiteral("I%1").arg(i), state);
        if (written)
            written(3 * i + 1);
        store.WriteString("ColorDLG", QStringLiteral("S%1").arg(i), QString::number(state));
        if (written)
            written(3 * i + 2);
        store.WriteFloat("", QStringLiteral("F%1").arg(i), state + 0.5);
        if (written)
            written(3 * i + 3);
    }
}

// The state all 90 values agree on; nothing when they do not (or none is stored).
inline std::optional<int> ReadState(SettingsStore& store)
{
    const int state = store.ReadInteger("Form4", "I0", -1);
    for (int i = 0; i < StateValues; ++i)
        if (store.ReadInteger("Form4", QStringLiteral("I%1").arg(i), -1) != state
            || store.ReadString("ColorDLG", QStringLiteral("S%1").arg(i), "")
                != QString::number(state)
            || store.ReadFloat("", QStringLiteral("F%1").arg(i), -1) != state + 0.5)
            return std::nullopt;
    if (state < 0)
        return std::nullopt;
    return state;
}
