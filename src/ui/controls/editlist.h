#pragma once
// Edit lists: a column of equally spaced edits of one kind inside one control, for entering a
// row of values. The list draws nothing itself. Its items are named after it ("Werte_0",
// "Werte_1", ...) and renamed with it; a text change or the leaving of any item is reported by
// the list as Onchange and OnExit. Sizes in pixels.
#include "core/controls/editlistarrangement.h"

#include <QLineEdit>
#include <QWidget>

#include <vector>

class EditList : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int count READ Count WRITE SetCount)
    Q_PROPERTY(int itemheight READ ItemHeight WRITE SetItemHeight)
public:
    explicit EditList(QWidget* parent = nullptr);

    // Number of items (initially 5); setting it builds the items anew with empty texts.
    int Count() const { return int(m_items.size()); }
    void SetCount(int count);

    // Height of each item (initially 24).
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);

    // Distance between the tops of two items, as the last arrangement set it.
    int ItemStep() const { return m_itemStep; }

    QLineEdit* Item(int index) const { return m_items.at(size_t(index)); }

signals:
    void Onchange();
    void OnExit();

protected:
    // Fills the item array with N new items, each connected to the list's notifications.
    virtual void CreateItems(int n);
    virtual void FreeItems();
    virtual void NameItems(const QString& name);
    virtual void ArrangeItems();

    // A new item of the list's kind; CreateItems connects and shows it.
    virtual QLineEdit* NewItem();
    // Reports the item's text changes and its leaving as the list's.
    virtual void ConnectItem(QLineEdit* item);
    // How the step of the arrangement is computed and whether the list keeps it.
    virtual EditListStep StepKind() const { return EditListStep::Real; }
    virtual bool KeepsItemStep() const { return true; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    std::vector<QLineEdit*> m_items;
    int m_itemHeight = 24;
    int m_itemStep = 0;
};

class RealEdit;

// A list of real-number edits sharing one number of decimals (komma, initially 1).
class RealEditList : public EditList
{
    Q_OBJECT
    Q_PROPERTY(int decimals READ Decimals WRITE SetDecimals)
public:
    explicit RealEditList(QWidget* parent = nullptr);

    int Decimals() const { return m_komma; }
    void SetDecimals(int komma);

    RealEdit* RealItem(int index) const;

protected:
    QLineEdit* NewItem() override;
    void ConnectItem(QLineEdit* item) override;
    bool KeepsItemStep() const override { return false; }

private:
    int m_komma = 1;
};

// A list of real-number edits with spin arrows; a click on any item's arrows is reported by the
// list as OnSpinClick. The items are spaced by a whole-pixel step.
class RealSpinEditList : public RealEditList
{
    Q_OBJECT
public:
    explicit RealSpinEditList(QWidget* parent = nullptr);

signals:
    void OnSpinClick();

protected:
    QLineEdit* NewItem() override;
    void ConnectItem(QLineEdit* item) override;
    EditListStep StepKind() const override { return EditListStep::Whole; }
    bool KeepsItemStep() const override { return true; }
};
