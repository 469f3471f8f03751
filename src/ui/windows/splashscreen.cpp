/*
 * Shows a start picture, painted in code, in a borderless dialog that goes away by itself. Showing
 * it centres it, starts a one-shot timer and calls OnShown if set. The timeout, a mouse press on
 * the picture or the loss of activation each lead to close(), and hiding stops the timer whichever
 * way it came about.
 */
#include "ui/windows/splashscreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

QImage SplashPicture()
{
    QImage img(420, 260, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor(38, 70, 120));
    sky.setColorAt(1, QColor(220, 150, 90));
    // A new QImage has undefined pixels, so the sky must cover the whole picture first.
    p.fillRect(img.rect(), sky);
    // Three prints fanned out on the table.
    const QColor paper(250, 250, 245);
    for (int i = 0; i < 3; ++i) {
        p.save();
        // Moved first, then turned, so that each print turns about its own centre: the first lies
        // at x 300 turned by -12 degrees, the last at 336 turned by 12.
        p.translate(300 + i * 18, 150);
        p.rotate(-12 + i * 12);
        p.fillRect(-50, -65, 100, 130, paper);
        p.fillRect(-42, -57, 84, 100, QColor(60 + 50 * i, 120, 160 - 30 * i));
        p.restore();
    }
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPointSize(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(24, 40, 260, 60), Qt::AlignLeft, QStringLiteral("Kelvora"));
    QFont small = p.font();
    small.setPointSize(11);
    small.setBold(false);
    p.setFont(small);
    p.drawText(
        QRect(26, 100, 260, 60), Qt::AlignLeft, QStringLiteral("Fotos drucken\nVersion 1.01"));
    return img;
}

SplashScreen::SplashScreen(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , Picture(new QLabel(this))
{
    setObjectName(QStringLiteral("SplashScreen"));
    Picture->setPixmap(QPixmap::fromImage(SplashPicture()));
    // The label fills the dialog to its edges, so clicks land on it and are caught there.
    Picture->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Picture);
    setFixedSize(Picture->sizeHint());
    CloseTimer.setInterval(CloseAfterMs);
    CloseTimer.setSingleShot(true);
    connect(&CloseTimer, &QTimer::timeout, this, &SplashScreen::CloseTimerTimer);
}

void SplashScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // With a free area of 1920 x 1040 at 0,0 the 420 x 260 picture goes to 750,390.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void SplashScreen::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    FormHide();
}

void SplashScreen::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event also comes when the window becomes active, and closing can bring it too; the two
    // checks leave the case where a visible window loses activation.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        FormDeactivate();
}

bool SplashScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Picture
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick)) {
        FormDeactivate();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SplashScreen::FormShow()
{
    CloseTimer.start();
    // Runs inside the show event, so slow work here holds up the first painting.
    if (OnShown)
        OnShown();
}

void SplashScreen::FormHide()
{
    // Otherwise the timeout could still arrive after the window has gone.
    CloseTimer.stop();
}

void SplashScreen::FormDeactivate()
{
    close();
}

void SplashScreen::CloseTimerTimer()
{
    close();
}
