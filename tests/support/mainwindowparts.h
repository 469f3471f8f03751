#pragma once
// The main window's controls as a test reaches them: by their object names and the menus' texts,
// the way a user finds them on the screen. A control that is missing fails the test at once.
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/sheetpreview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <stdexcept>

template <typename T> T* FindPart(const QObject& window, const char* name)
{
    T* part = window.findChild<T*>(QString::fromLatin1(name));
    if (!part)
        throw std::logic_error(std::string("no control named ") + name);
    return part;
}

// The menu of the menu bar whose text, without its '&', is Title.
inline QMenu* MenuOf(QMainWindow& window, const QString& title)
{
    for (QAction* a : window.menuBar()->actions())
        if (a->menu() && QString(a->text()).remove(u'&') == title)
            return a->menu();
    throw std::logic_error("no menu " + title.toStdString());
}

// The entry of Menu whose text, without its '&', is Text.
inline QAction* EntryOf(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (QString(a->text()).remove(u'&') == text)
            return a;
    throw std::logic_error("no menu entry " + text.toStdString());
}

struct MainWindowParts {
    explicit MainWindowParts(MainWindow& w)
        : window(w)
    {
    }
    // Chooses Entry of the menu Menu, as a click on it does.
    void Choose(const char* menu, const char* entry) const
    {
        EntryOf(MenuOf(window, QString::fromUtf8(menu)), QString::fromUtf8(entry))->trigger();
    }
    QMenu* Menu(const char* title) const { return MenuOf(window, QString::fromUtf8(title)); }
    // Shows the window in front, where the keys the user presses reach it.
    void ShowInFront() const
    {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // A key pressed in the picture list, as the user presses it with the window in front.
    void PressKey(Qt::Key key) const
    {
        EXPECT_TRUE(window.isActiveWindow()) << "keys reach the window in front only";
        ListView->setFocus();
        QTest::keyClick(ListView, key);
    }
    // Drags the bar between preview and list so that the preview would be Width wide.
    void DragSplitterTo(int width) const
    {
        const QPointF start(1, 1);
        const QPointF end(1 + width - ViewPanel->width(), 1);
        QMouseEvent press(QEvent::MouseButtonPress, start, Splitter->mapToGlobal(start),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Splitter, &press);
        QMouseEvent move(QEvent::MouseMove, end, Splitter->mapToGlobal(end), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Splitter, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, Splitter->mapToGlobal(end),
            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Splitter, &release);
    }
    // The ratio "Seitenverhältnis konstant" keeps, as a format template or the settings give it.
    void SetKeptRatio(double ratio) const
    {
        FormatSettings f = window.ReadFormat();
        f.KeptRatio = ratio;
        window.WriteFormat(f);
    }

    MainWindow& window;
    SheetPreview* ViewPanel = FindPart<SheetPreview>(window, "ViewPanel");
    QWidget* Splitter = FindPart<QWidget>(window, "Splitter");
    QTreeWidget* ListView = FindPart<QTreeWidget>(window, "ListView");
    QWidget* OptionsPanel = FindPart<QWidget>(window, "Panel1");
    QTabBar* Tabs = FindPart<QTabBar>(window, "Tabs");
    RealSpinEdit* EDBreite = FindPart<RealSpinEdit>(window, "EDBreite");
    RealSpinEdit* EDHoehe = FindPart<RealSpinEdit>(window, "EDHoehe");
    QToolButton* BTHBConst = FindPart<QToolButton>(window, "BTHBConst");
    QCheckBox* CBFrame = FindPart<QCheckBox>(window, "CBFrame");
    RealSpinEdit* EDFrame = FindPart<RealSpinEdit>(window, "EDFrame");
    QCheckBox* CBCenter = FindPart<QCheckBox>(window, "CBCenter");
    RealSpinEdit* PFtop = FindPart<RealSpinEdit>(window, "PFtop");
    RealSpinEdit* PFleft = FindPart<RealSpinEdit>(window, "PFleft");
    RealSpinEdit* PFright = FindPart<RealSpinEdit>(window, "PFright");
    RealSpinEdit* PFbottom = FindPart<RealSpinEdit>(window, "PFbottom");
    QCheckBox* CBColorCorrect = FindPart<QCheckBox>(window, "CBColourCorrect");
    QCheckBox* CBPrintCutMarks = FindPart<QCheckBox>(window, "CBPrintCutMarks");
    QCheckBox* CBPrintNames = FindPart<QCheckBox>(window, "CBPrintNames");
    RealSpinEdit* NameSize = FindPart<RealSpinEdit>(window, "NameSize");
    QPushButton* BTAutoFormat = FindPart<QPushButton>(window, "BTAutoFormat");
    QPushButton* BtAutoFrame = FindPart<QPushButton>(window, "BtAutoFrame");
    QPushButton* BTColor = FindPart<QPushButton>(window, "BTColor");
    QPushButton* BTPrinterSetup = FindPart<QPushButton>(window, "BTPrinterSetup");
    QPushButton* BTPrint = FindPart<QPushButton>(window, "BTPrint");
};
