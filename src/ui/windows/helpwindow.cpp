/*
 * Keeps one help window for the whole program, built on demand and refilled for each topic. Both
 * public openers and the F1 shortcuts end in Show, which looks up the topic, creates the window if
 * there is none and then loads the page.
 */
#include "ui/windows/helpwindow.h"

#include "ui/windows/helptopics.h"

#include <QDialog>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
// Turns null when the dialog is deleted; Browser, its child, dies with it and is valid only while
// this is set.
QPointer<QDialog> Window;
QTextBrowser* Browser = nullptr;
QString Shown;

void Show(const QString& topic)
{
    const std::span<const HelpTopic> topics = HelpTopics();
    // An unmatched name keeps this first entry, so the table must not be empty.
    const HelpTopic* found = &topics.front();
    for (const HelpTopic& t : topics)
        if (topic == QLatin1String(t.name))
            found = &t;
    if (!Window) {
        // Without a parent, so that it stays usable beside a dialog that waits for an answer.
        Window = new QDialog;
        Window->setObjectName(QStringLiteral("HelpWindow"));
        Window->setAttribute(Qt::WA_DeleteOnClose);
        Window->setWindowTitle(QStringLiteral("Kelvora Hilfe"));
        Window->resize(560, 480);
        auto* layout = new QVBoxLayout(Window);
        Browser = new QTextBrowser(Window);
        // Links hold topic names, which Show resolves; the browser must not load them itself.
        Browser->setOpenLinks(false);
        QObject::connect(Browser, &QTextBrowser::anchorClicked, Browser,
            [](const QUrl& link) { Show(link.toString()); });
        layout->addWidget(Browser);
        InstallHelpKey(Window, QStringLiteral("Inhalt"));
    }
    Shown = QLatin1String(found->name);
    Browser->setHtml(QString::fromUtf8(found->html));
    Window->show();
    Window->raise();
    Window->activateWindow();
}
} // namespace

void ShowHelpContents()
{
    Show(QStringLiteral("Inhalt"));
}

void ShowHelpTopic(const QString& topic)
{
    Show(topic);
}

QString CurrentHelpTopic()
{
    // Shown outlives a closed window, hence the check.
    return Window ? Shown : QString();
}

QWidget* HelpWindow()
{
    return Window;
}

void InstallHelpKey(QWidget* window, const QString& topic)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [topic] { ShowHelpTopic(topic); });
}
