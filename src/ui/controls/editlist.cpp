/*
 * Builds, names, spaces and listens to the column of edits. A change of count always runs in the
 * same order: free the old items, create new ones, name them, arrange them. Creation goes through
 * the virtual NewItem and ConnectItem, so a derived list decides the kind of edit and how its
 * signals are wired. A virtual call in a constructor reaches only the class being constructed,
 * which is why both derived constructors call SetCount again to swap in their own kind of item.
 */
#include "ui/controls/editlist.h"

#include "ui/controls/realedit.h"

#include <QFocusEvent>

#include <algorithm>

EditList::EditList(QWidget* parent)
    : QWidget(parent)
{
    resize(137, 121);
    connect(
        this, &QObject::objectNameChanged, this, [this](const QString& name) { NameItems(name); });
    // The derived lists' items replace these as soon as their constructors run.
    CreateItems(5);
    NameItems(objectName());
    ArrangeItems();
}

void EditList::SetCount(int count)
{
    FreeItems();
    // A negative count gives an empty list.
    CreateItems(std::max(0, count));
    NameItems(objectName());
    ArrangeItems();
}

void EditList::SetItemHeight(int height)
{
    m_itemHeight = height;
    ArrangeItems();
}

void EditList::CreateItems(int n)
{
    for (int i = 0; i < n; ++i) {
        QLineEdit* item = NewItem();
        ConnectItem(item);
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        item->show();
        m_items.push_back(item);
    }
}

void EditList::FreeItems()
{
    // The edits are deleted at once, so a pointer obtained from Item must not be kept across
    // SetCount.
    for (QLineEdit* item : m_items)
        delete item;
    m_items.clear();
}

void EditList::NameItems(const QString& name)
{
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->setObjectName(name + u'_' + QString::number(i));
}

void EditList::ArrangeItems()
{
    // The result depends on the list's height, the item height and the count, so whatever changes
    // one of them has to arrange again.
    const EditListArrangement a = ArrangeEditList(StepKind(), height(), m_itemHeight, Count());
    if (KeepsItemStep())
        m_itemStep = a.itemStep;
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(0, a.tops[i], width() - 1, m_itemHeight);
}

QLineEdit* EditList::NewItem()
{
    return new QLineEdit(this);
}

void EditList::ConnectItem(QLineEdit* item)
{
    connect(item, &QLineEdit::textChanged, this, &EditList::Onchange);
    item->installEventFilter(this);
}

bool EditList::eventFilter(QObject* watched, QEvent* event)
{
    // A plain item has no exit notification of its own. Its context menu and a switch to another
    // window do not leave it: the focus comes back.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The event is only observed here: the edit still handles its own loss of focus, after
        // OnExit has been raised.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
            && std::find(m_items.begin(), m_items.end(), watched) != m_items.end())
            emit OnExit();
    }
    return QWidget::eventFilter(watched, event);
}

void EditList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangeItems();
}

RealEditList::RealEditList(QWidget* parent)
    : EditList(parent)
{
    m_itemStep = 0; // set while the plain items were arranged; this list never sets it
    SetCount(5);
}

void RealEditList::SetDecimals(int komma)
{
    m_komma = komma;
    // The cast holds because the constructor has replaced the base's plain edits and NewItem makes
    // only real-number edits from then on.
    for (QLineEdit* item : m_items)
        static_cast<RealEdit*>(item)->SetDecimals(komma);
}

RealEdit* RealEditList::RealItem(int index) const
{
    return static_cast<RealEdit*>(Item(index));
}

QLineEdit* RealEditList::NewItem()
{
    // New items take the list's decimals, so their text starts as "0.0" with one decimal.
    auto* item = new RealEdit(this);
    item->SetDecimals(m_komma);
    return item;
}

void RealEditList::ConnectItem(QLineEdit* item)
{
    // Replaces the base wiring, so no event filter is installed: leaving is taken from the edit's
    // own OnExit.
    auto* edit = static_cast<RealEdit*>(item);
    connect(edit, &RealEdit::OnChange, this, &EditList::Onchange);
    connect(edit, &RealEdit::OnExit, this, &EditList::OnExit);
}

RealSpinEditList::RealSpinEditList(QWidget* parent)
    : RealEditList(parent)
{
    SetCount(5);
}

QLineEdit* RealSpinEditList::NewItem()
{
    auto* item = new RealSpinEdit(this);
    item->SetDecimals(Decimals());
    return item;
}

void RealSpinEditList::ConnectItem(QLineEdit* item)
{
    RealEditList::ConnectItem(item);
    connect(static_cast<RealSpinEdit*>(item), &RealSpinEdit::OnSpinClick, this,
        &RealSpinEditList::OnSpinClick);
}
