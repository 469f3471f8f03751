#pragma once
// The main window's controls as a test reaches them: by their object names and the menus' texts,
// the way a user finds them on the screen. A control that is missing fails the test at once.
#include "support/findchild.h"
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
    SheetPreview* ViewPanel = FindChild<SheetPreview>(window, "ViewPanel");
    QWidget* Splitter = FindChild<QWidget>(window, "Splitter");
    QTreeWidget* ListView = FindChild<QTreeWidget>(window, "ListView");
    QWidget* OptionsPanel = FindChild<QWidget>(window, "Panel1");
    QTabBar* Tabs = FindChild<QTabBar>(window, "Tabs");
    RealSpinEdit* EDBreite = FindChild<RealSpinEdit>(window, "EDBreite");
    RealSpinEdit* EDHoehe = FindChild<RealSpinEdit>(window, "EDHoehe");
    QToolButton* BTHBConst = FindChild<QToolButton>(window, "BTHBConst");
    QCheckBox* CBFrame = FindChild<QCheckBox>(window, "CBFrame");
    RealSpinEdit* EDFrame = FindChild<RealSpinEdit>(window, "EDFrame");
    QCheckBox* CBCenter = FindChild<QCheckBox>(window, "CBCenter");
    RealSpinEdit* PFtop = FindChild<RealSpinEdit>(window, "PFtop");
    RealSpinEdit* PFleft = FindChild<RealSpinEdit>(window, "PFleft");
    RealSpinEdit* PFright = FindChild<RealSpinEdit>(window, "PFright");
    RealSpinEdit* PFbottom = FindChild<RealSpinEdit>(window, "PFbottom");
    QCheckBox* CBColorCorrect = FindChild<QCheckBox>(window, "CBColourCorrect");
    QCheckBox* CBPrintCutMarks = FindChild<QCheckBox>(window, "CBPrintCutMarks");
    QCheckBox* CBPrintNames = FindChild<QCheckBox>(window, "CBPrintNames");
    RealSpinEdit* NameSize = FindChild<RealSpinEdit>(window, "NameSize");
    QPushButton* BTAutoFormat = FindChild<QPushButton>(window, "BTAutoFormat");
    QPushButton* BtAutoFrame = FindChild<QPushButton>(window, "BtAutoFrame");
    QPushButton* BTColor = FindChild<QPushButton>(window, "BTColor");
    QPushButton* BTPrinterSetup = FindChild<QPushButton>(window, "BTPrinterSetup");
    QPushButton* BTPrint = FindChild<QPushButton>(window, "BTPrint");
};
