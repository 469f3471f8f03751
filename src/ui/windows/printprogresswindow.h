#pragma once
// PrintProgressWindow, the progress window of a print: borderless, in the middle of the screen,
// with the current step in `text` and how far the job is (picture i of N, page p of P). Keys
// pressed while it has the focus go to the main window's last-key field, where the print job's
// Escape poll finds them; a double click hides it while the job goes on.
#include <QWidget>

class QLabel;
class QProgressBar;

class PrintProgressWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PrintProgressWindow(QWidget* parent = nullptr);

    // The field that keys are stored in (the main window's last key), as 16-bit virtual key codes.
    // Without one, keys are ignored.
    void SetLastKeyField(quint16* lastKey) { m_lastKey = lastKey; }
    // Picture (1-based) of Pictures, on Page of Pages; a count of 0 empties the bar.
    void SetProgress(int picture, int pictures, int page, int pages);
    // Sizes the window to its content, centres it on the screen, shows it and brings it to front.
    void ShowCentred();

    void FormKeyDown(QKeyEvent* event);
    void FormDblClick();

    QLabel* text;
    QLabel* Label1;
    QProgressBar* ProgressBar;
    // How far the job is, above the bar: text drawn on the bar is hard to read where the bar's
    // colour changes under it.
    QLabel* ProgressCaption;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    quint16* m_lastKey = nullptr;
};
