#pragma once
// The start picture: a borderless window centred on the desktop, closed by its 8-second timer,
// a click on the picture or the activation of another window.
#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;

class SplashScreen : public QDialog
{
    Q_OBJECT
public:
    static constexpr int CloseAfterMs = 8000;

    explicit SplashScreen(QWidget* parent = nullptr);

    QTimer CloseTimer;

    // Runs when the splash is shown; the colour dialog hooks its first chart drawing here.
    std::function<void()> OnShown;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void FormDeactivate();
    void CloseTimerTimer();

    QLabel* Picture;
};

// The start picture itself, drawn rather than stored.
QImage SplashPicture();
