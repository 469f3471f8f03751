#pragma once
// A one-line input box for a physical quantity: a caption, an edit for the number and the name
// of the unit it is shown in. The value is held in one base unit (wert); each unit offered
// ("name|factor|decimals", e.g. "mm|1000|0") shows it multiplied by its factor with its own
// decimals. Resting the pointer on the unit name (650 ms) or pressing it opens the unit list.
// Optional: a check box before the caption, spin buttons after the edit. Sizes in pixels.
#include "core/controls/numberlists.h"
#include "ui/controls/describedpanel.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;
class QToolButton;

class UnitEdit : public DescribedPanel
{
    Q_OBJECT
    Q_PROPERTY(double value READ Value WRITE SetValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
    Q_PROPERTY(bool Valid READ Valid WRITE SetValid)
    Q_PROPERTY(double minvalue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(double maxvalue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(QStringList unitList READ UnitList WRITE SetUnitList)
    Q_PROPERTY(int UnitListItem READ UnitListItem WRITE SetUnitListItem)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Text READ Text)
    Q_PROPERTY(bool CheckBoxVisible READ CheckBoxVisible WRITE SetCheckBoxVisible)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool UpDownVisible READ UpDownVisible WRITE SetUpDownVisible)
    Q_PROPERTY(int UpDownwidth READ UpDownWidth WRITE SetUpDownWidth)
    Q_PROPERTY(int EditWidth READ EditWidth WRITE SetEditWidth)
    Q_PROPERTY(int unitwidth READ UnitWidth WRITE SetUnitWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
public:
    static constexpr int kMouseDelayMs = 650;

    explicit UnitEdit(QWidget* parent = nullptr);
    ~UnitEdit() override;

    // The value in the base unit; setting it shows it. It is not limited by minvalue/maxvalue.
    double Value() const { return *m_value; }
    void SetValue(double value);

    // From now on the value lives in Variable, which must outlive the box (or be unbound first);
    // the current value is copied into it. nullptr unbinds: the box keeps the value itself.
    void BindValue(double* variable);

    int Decimals() const { return m_komma; }
    void SetDecimals(int komma);
    // False shows " - " and ignores typed text.
    bool Valid() const { return m_valid; }
    void SetValid(bool valid);
    double MinValue() const { return m_minValue; }
    void SetMinValue(double value);
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double value);
    // Step of the spin buttons in the base unit.
    double Increment() const { return m_increment; }
    void SetIncrement(double increment) { m_increment = increment; }

    // The units offered. Throws RangeError (the box unchanged) when a decimals text lies beyond
    // 32 bits.
    QStringList UnitList() const { return m_unitEntries; }
    void SetUnitList(const QStringList& entries);
    // Index of the unit shown; a write is clamped to the units offered, ignored without any.
    int UnitListItem() const { return m_unitListItem; }
    void SetUnitListItem(int index);

    QString Caption() const;
    void SetCaption(const QString& caption);
    // Number and unit as shown: "0.250 m", "20.5°C"; the number alone for the unit "-" or none.
    QString Text() const;

    bool CheckBoxVisible() const { return m_checkBoxVisible; }
    void SetCheckBoxVisible(bool visible);
    bool Checked() const;
    void SetChecked(bool checked);
    bool UpDownVisible() const { return m_upDownVisible; }
    void SetUpDownVisible(bool visible);
    int UpDownWidth() const { return m_upDownWidth; }
    void SetUpDownWidth(int width);
    int EditWidth() const { return m_editWidth; }
    void SetEditWidth(int width);
    int UnitWidth() const { return m_unitWidth; }
    void SetUnitWidth(int width);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);

    // What leaving the edit or pressing Enter in it does: takes the typed number, when the user
    // changed the text since it was shown.
    void TakeTypedNumber();
    // What a click on the up (true) or down spin button does.
    void SpinClick(bool up);

    QLineEdit* Edit() const { return m_edit; }
    HoverLabel* UnitLabel() const { return m_unitLabel; }
    HoverLabel* CaptionLabel() const { return m_caption; }
    QComboBox* UnitChooser() const { return m_unit; }
    QCheckBox* CheckBox() const { return m_checkBox; }
    QWidget* UpDown() const { return m_upDown; }
    QTimer* MouseTimer() const { return m_mouseTimer; }

signals:
    void OnEnter();
    void OnExit();
    void OnUnitChanged();
    void OnChecked();

protected:
    void BuildParts() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildUnits();
    void SelectUnit(int index);
    void ShowValue();
    void LayOut();
    void UnitLabelEnter();
    void UnitLabelLeave();
    void OpenUnitList();
    void CloseUnitList();
    void BoxFocusChanged(QWidget* old, QWidget* now);

    HoverLabel* m_unitLabel = nullptr;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_unit = nullptr;
    QWidget* m_upDown = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QTimer* m_mouseTimer = nullptr;
    HoverLabel* m_caption = nullptr;

    QStringList m_unitEntries { "m|1|3", "mm|1000|0" };
    QStringList m_unitNames;
    DoubleList m_factors;
    IntList m_decimals;
    double m_ownValue = 0;
    double* m_value = &m_ownValue;
    double m_factor = 1;
    int m_lastReportedUnit = -1;
    int m_unitListItem = 0;
    bool m_built = false;
    QString m_shownText; // what the box last wrote into the edit

    int m_komma = 1;
    bool m_valid = true;
    double m_minValue = -3.4e38;
    double m_maxValue = 3.4e38;
    double m_increment = 1;
    bool m_checkBoxVisible = false;
    bool m_upDownVisible = false;
    int m_upDownWidth = 12;
    int m_editWidth = 40;
    int m_unitWidth = 55;
    int m_borderWidth = 1;
};
