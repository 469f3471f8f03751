#include "ui/controls/formwalk.h"

#include "core/settings/settingsstore.h"
#include "ui/controls/editlist.h"
#include "ui/controls/realedit.h"
#include "ui/controls/unitedit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>

namespace
{
// The controls walked for Owner: its own list, or its direct children in creation order.
QList<QWidget*> Walked(QWidget& owner)
{
    if (const auto* form = dynamic_cast<const PersistedForm*>(&owner))
        return form->PersistedControls();
    QList<QWidget*> children;
    for (QObject* child : owner.children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            children << w;
    return children;
}

// A widget that is not a control of a known kind but holds some: walked as its own section.
bool HoldsControls(QWidget& w)
{
    for (QObject* child : w.children())
        if (qobject_cast<QWidget*>(child))
            return true;
    return false;
}

bool IsControl(QWidget* w)
{
    return qobject_cast<EditList*>(w) || qobject_cast<UnitEdit*>(w) || qobject_cast<QListWidget*>(w)
        || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
        || qobject_cast<QScrollBar*>(w) || qobject_cast<QRadioButton*>(w)
        || qobject_cast<QCheckBox*>(w);
}

void SetChecked(QAbstractButton& button, bool checked)
{
    if (button.isChecked() == checked)
        return;
    auto* radio = qobject_cast<QRadioButton*>(&button);
    if (radio && checked && !radio->autoExclusive() && radio->parentWidget())
        for (QRadioButton* sibling :
            radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (sibling != radio)
                sibling->setChecked(false);
    button.setChecked(checked);
    // setChecked emits no clicked: the walk runs the handler itself (click() would skip a
    // disabled control). A radio button that is unchecked runs nothing.
    if (!radio || checked)
        emit button.clicked(checked);
}
} // namespace

void SaveComponent(SettingsStore& store, QWidget& owner, const QString& section)
{
    for (QWidget* w : Walked(owner)) {
        const QString name = w->objectName();
        if (name.isEmpty())
            continue;
        if (auto* edits = qobject_cast<EditList*>(w)) {
            for (int i = 0; i < edits->Count(); ++i)
                store.WriteString(section, name + QString::number(i), edits->Item(i)->text());
        } else if (auto* unit = qobject_cast<UnitEdit*>(w)) {
            store.WriteFloat(section, name, unit->Value());
            store.WriteInteger(section, name + QStringLiteral(".uitem"), unit->UnitListItem());
            if (unit->CheckBoxVisible())
                store.WriteBool(section, name + QStringLiteral(".checked"), unit->Checked());
            // Always written: a "0" left from an earlier save would otherwise outlive a valid
            // value in a file that keeps the keys it is not given.
            store.WriteBool(section, name + QStringLiteral(".valid"), unit->Valid());
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            store.WriteInteger(section, name + QStringLiteral(".count"), list->count());
            for (int i = 0; i < list->count(); ++i)
                store.WriteString(section, name + QStringLiteral(".item") + QString::number(i),
                    list->item(i)->text());
        } else if (auto* number = qobject_cast<RealEdit*>(w))
            store.WriteString(section, name, number->StoredText());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            store.WriteString(section, name, edit->text());
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            // As text, the way it is read back: the settings database keeps the type a value
            // was written with, and a number is no text there.
            store.WriteString(section, name, QString::number(combo->currentIndex()));
        else if (auto* bar = qobject_cast<QScrollBar*>(w))
            store.WriteInteger(section, name, bar->value());
        else if (auto* button = qobject_cast<QAbstractButton*>(w);
                 button && (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)))
            store.WriteBool(section, name, button->isChecked());
        else if (!IsControl(w) && HoldsControls(*w))
            SaveComponent(store, *w, section + QLatin1Char('.') + name);
    }
}

void LoadComponent(SettingsStore& store, QWidget& owner, const QString& section)
{
    for (QWidget* w : Walked(owner)) {
        const QString name = w->objectName();
        if (name.isEmpty())
            continue;
        if (auto* edits = qobject_cast<EditList*>(w)) {
            for (int i = 0; i < edits->Count(); ++i)
                edits->Item(i)->setText(
                    store.ReadString(section, name + QString::number(i), edits->Item(i)->text()));
        } else if (auto* unit = qobject_cast<UnitEdit*>(w)) {
            unit->SetValue(store.ReadFloat(section, name, unit->Value()));
            unit->SetUnitListItem(
                store.ReadInteger(section, name + QStringLiteral(".uitem"), unit->UnitListItem()));
            if (unit->CheckBoxVisible())
                unit->SetChecked(
                    store.ReadBool(section, name + QStringLiteral(".checked"), unit->Checked()));
            unit->SetValid(true);
            unit->SetValid(store.ReadBool(section, name + QStringLiteral(".valid"), true));
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            list->clear();
            const int n = store.ReadInteger(section, name + QStringLiteral(".count"), 0);
            for (int i = 0; i < n; ++i)
                list->addItem(store.ReadString(
                    section, name + QStringLiteral(".item") + QString::number(i), QString()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(store.ReadString(section, name, edit->text()));
            if (auto* number = qobject_cast<RealEdit*>(w))
                number->SetValue(number->StoredValue(number->text())); // its own number format
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Written as a number (SaveComponent), so read as one; a number as text is taken too.
            const int index = store.ReadInteger(section, name, combo->currentIndex());
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
        } else if (auto* bar = qobject_cast<QScrollBar*>(w))
            bar->setValue(store.ReadInteger(section, name, bar->value())); // clamped by the bar
        else if (auto* button = qobject_cast<QAbstractButton*>(w);
                 button && (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)))
            SetChecked(*button, store.ReadBool(section, name, button->isChecked()));
        else if (!IsControl(w) && HoldsControls(*w))
            LoadComponent(store, *w, section + QLatin1Char('.') + name);
    }
}

void SaveForm(SettingsStore& store, QWidget& form)
{
    SaveComponent(store, form, form.objectName());
}

void LoadForm(SettingsStore& store, QWidget& form)
{
    LoadComponent(store, form, form.objectName());
    form.update();
}
