// Starting the windows while the print system takes connections and never answers: the main
// window comes up within the time limit, the user is told once, the printer set-up opens, and a
// print goes into a PDF file. Leaving a silent print system lasts for the whole process, so this
// program holds the one case.
#include "app/startup.h"
#include "support/mainwindowparts.h"
#include "support/scriptedmessages.h"
#include "support/silentserver.h"
#include "ui/controls/intedit.h"
#include "ui/controls/realedit.h"
#include "ui/printer/currentprinter.h"
#include "ui/windows/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace
{
constexpr int kLimitMs = 1500;

// Ends the program with a failure should the case hang: a window waiting for the print system
// never returns to the test.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds limit)
    {
        std::thread([done = m_done, limit] {
            const auto end = std::chrono::steady_clock::now() + limit;
            while (!*done && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!*done) {
                std::fputs("hung: the window waited for the silent print system\n", stderr);
                std::_Exit(1);
            }
        }).detach();
    }
    ~Watchdog() { *m_done = true; }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::shared_ptr<std::atomic<bool>> m_done = std::make_shared<std::atomic<bool>>(false);
};
} // namespace

TEST(SilentPrintSystem, WindowComesUpWithinTheLimitAndPrintsIntoPdfFiles)
{
    static const SilentServer server; // outlives the calls left waiting on it
    ASSERT_TRUE(server.Listening());
    const QTemporaryDir home;
    // The PDF file printer writes into the documents folder: the test's own.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("KELVORA_PRINT_SYSTEM_TIMEOUT_MS", QByteArray::number(kLimitMs));
    cupsSetServer(server.Address().toLatin1().constData());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    const QString file = home.filePath(QStringLiteral("bild.png"));
    ASSERT_TRUE(picture.save(file));

    const Watchdog watchdog(std::chrono::seconds(60));
    ScriptedMessages messages;
    messages.Answer({ false }); // "Ordner öffnen?" after the print
    QElapsedTimer clock;
    clock.start();
    qint64 shownAfter = -1;
    // During the wait, before any window: a note says what the start waits for.
    QString noteSeen;
    QTimer::singleShot(kLimitMs * 2 / 3, [&noteSeen] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* note = qobject_cast<QLabel*>(w); note && note->isVisible())
                noteSeen = note->text();
    });
    QStringList queues;
    bool systemPrinter = true;
    QString saved;
    RunWindows({ file }, [&](MainWindow& form) {
        const MainWindowParts ui(form);
        shownAfter = clock.elapsed();
        systemPrinter = CurrentPrinter().IsSystemPrinter();
        SetPrinterSetupRunner([&queues](QDialog& dialog) {
            if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("CBPrinter")))
                for (int i = 0; i < printers->count(); ++i)
                    queues << printers->itemText(i);
            return int(QDialog::Rejected);
        });
        ui.BTPrinterSetup->click();
        SetPrinterSetupRunner({});
        for (QWidget* w : QApplication::topLevelWidgets()) // "Druck-Optionen"
            if (auto* resolution = w->findChild<IntEdit*>(QStringLiteral("EDOutputRes")))
                resolution->SetValue(50);
        for (RealSpinEdit* margin : { ui.PFtop, ui.PFleft, ui.PFright, ui.PFbottom })
            margin->SetValue(10); // beyond the PDF file printer's strips
        form.RefreshLayout();
        ui.BTPrint->click();
        if (form.LastPrintReport())
            saved = form.LastPrintReport()->SavedDocument;
    });

    EXPECT_GE(shownAfter, 0);
    EXPECT_LT(shownAfter, kLimitMs + 10000) << "start-up waited for the print system";
    EXPECT_TRUE(noteSeen.contains(QStringLiteral("warte auf das Drucksystem")))
        << noteSeen.toStdString();
    EXPECT_FALSE(systemPrinter);
    EXPECT_TRUE(PrintSystemSilenced());
    EXPECT_EQ(queues, QStringList { QStringLiteral("PDF-Datei") });
    // Told once, at the start; the set-up dialog and the print say nothing more about it.
    ASSERT_FALSE(messages.infos.isEmpty()) << messages.all.join('|').toStdString();
    EXPECT_TRUE(messages.infos[0].startsWith(QStringLiteral("Drucksystem antwortet nicht")))
        << messages.infos[0].toStdString();
    EXPECT_EQ(messages.infos.size(), 1) << messages.all.join('|').toStdString();
    ASSERT_EQ(messages.questions.size(), 1) << messages.all.join('|').toStdString();
    EXPECT_TRUE(messages.questions[0].startsWith(QStringLiteral("Kein Drucker erreichbar")))
        << messages.questions[0].toStdString();
    EXPECT_TRUE(saved.startsWith(home.path())) << saved.toStdString();
    EXPECT_TRUE(QFileInfo(saved).size() > 0) << saved.toStdString();
}
