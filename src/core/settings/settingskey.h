#pragma once
// The key of the program's values in the per-user settings store.
#include <QString>

inline const QString kSettingsKey = QStringLiteral("\\Software\\KVR");
