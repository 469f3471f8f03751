#pragma once
// Saving and restoring the state of a window's controls in a settings store, one group of keys
// per control named after its object name, in a section named after the window ("Form1",
// "Form4"). A window may give the order of its persisted controls (PersistedControls); without
// it its direct children are walked in creation order. Kinds: edit lists (Name followed by the
// item's index), unit edit boxes (Name = value, Name".uitem", Name".checked" while the box shows
// its check box, Name".valid"), list boxes (Name".count",
// Name".item"i), edits (Name = text; a RealEdit then takes its value from the text, rewriting it
// in its own number format), combo boxes (item index), scroll bars (position, clamped to the
// range), radio buttons and check boxes ("1"/"0"); a widget of another kind that holds
// controls is walked with section Section"."Name; everything else is skipped.
// Loading sets each control as a user would: a check box that changes, and a radio button that
// becomes checked, run their click handlers (their clicked signal); unchecking a radio button
// runs nothing. Absent keys leave a control as it is.
#include <QList>
#include <QString>

class QObject;
class QWidget;
class SettingsStore;

// The controls a window keeps, in the order its settings list them.
class PersistedForm
{
public:
    virtual ~PersistedForm() = default;
    virtual QList<QWidget*> PersistedControls() const = 0;
};

void SaveForm(SettingsStore& store, QWidget& form);
void LoadForm(SettingsStore& store, QWidget& form);
void SaveComponent(SettingsStore& store, QWidget& owner, const QString& section);
void LoadComponent(SettingsStore& store, QWidget& owner, const QString& section);
