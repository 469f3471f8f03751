#pragma once
// A shown, active window for the numeric edit tests, and the user's actions on an edit: typing
// over its text and leaving it.
#include "support/qstringprinter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// Selects the whole text and types Text over it, key by key.
inline void TypeOver(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// What the edit sees when the user tabs (or clicks) away from it.
inline void Leave(QWidget* edit, Qt::FocusReason reason = Qt::TabFocusReason)
{
    QFocusEvent out(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(edit, &out);
}

class EditWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_layout = new QVBoxLayout(&m_window);
        m_other = Add<QLineEdit>();
        m_window.resize(300, 400); // room for every edit a test adds
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    template <class Edit> Edit* Add()
    {
        auto* edit = new Edit(&m_window);
        m_layout->addWidget(edit);
        edit->show();
        m_layout->activate(); // place it now, as a user would see it
        return edit;
    }

    QWidget m_window;
    QVBoxLayout* m_layout = nullptr;
    QLineEdit* m_other = nullptr; // somewhere else to put the focus
};
