// The progress window: keys reach the main window's last-key field, a double click hides it.
#include "ui/windows/printprogresswindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

TEST(Form2, TextsAndProgress)
{
    PrintProgressWindow form;
    EXPECT_EQ(form.text->text(), QStringLiteral("drucke..."));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("(ESC bricht  den Druck ab)"));
    EXPECT_EQ(form.text->font().pixelSize(), 16);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    form.SetProgress(3, 12, 1, 2);
    EXPECT_EQ(form.ProgressBar->value(), 3);
    EXPECT_EQ(form.ProgressBar->maximum(), 12);
    EXPECT_EQ(form.ProgressCaption->text(), QStringLiteral("Bild 3 von 12, Seite 1 von 2"));
    // The caption stands above the bar, not on it, where the bar's colour would cross it.
    EXPECT_FALSE(form.ProgressBar->isTextVisible());
    form.ShowCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_LE(form.ProgressCaption->geometry().bottom(), form.ProgressBar->geometry().top());
    EXPECT_GE(form.ProgressCaption->width(), form.ProgressCaption->sizeHint().width());
    form.SetProgress(0, 0, 0, 0);
    EXPECT_EQ(form.ProgressCaption->text(), QString());
}

TEST(Form2, KeysGoToTheLastKeyField)
{
    PrintProgressWindow form;
    QTest::keyClick(&form, Qt::Key_Escape); // no field yet: ignored
    quint16 lastKey = 0;
    form.SetLastKeyField(&lastKey);
    struct Case {
        Qt::Key key;
        quint16 code;
    };
    const Case cases[] = { { Qt::Key_Escape, 27 }, { Qt::Key_A, 65 }, { Qt::Key_Return, 13 },
        { Qt::Key_F1, 112 }, { Qt::Key_5, 53 }, { Qt::Key_Adiaeresis, 255 } };
    for (const Case& c : cases) {
        QTest::keyClick(&form, c.key);
        EXPECT_EQ(lastKey, c.code) << c.key;
    }
}

TEST(Form2, ShownInTheMiddleAndHiddenByDoubleClick)
{
    PrintProgressWindow form;
    form.ShowCentred();
    ASSERT_TRUE(form.isVisible());
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 2);
    QTest::mouseDClick(form.text, Qt::LeftButton); // the label passes it on to the window
    EXPECT_FALSE(form.isVisible());
}
