/*
 * Builds and drives the small window that shows how far a print has got. The constructor nests a
 * frame in a panel in the window and stacks the labels and the bar inside it; Qt's parent links
 * own them all. SetProgress feeds the bar and its caption, and ShowCentred brings the window up.
 * Key and mouse events go through the FormKeyDown and FormDblClick handlers, which record a key or
 * hide the window.
 */
#include "ui/windows/printprogresswindow.h"

#include "core/base/virtualkey.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

PrintProgressWindow::PrintProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Druck"));
    // Key presses are handled by the window itself, so it must be able to take the focus.
    setFocusPolicy(Qt::StrongFocus);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    auto* bevel = new QFrame(panel);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);

    text = new QLabel(QStringLiteral("drucke..."), bevel);
    text->setObjectName(QStringLiteral("text"));
    QFont font = text->font();
    font.setPixelSize(16);
    text->setFont(font);
    text->setAlignment(Qt::AlignCenter);
    Label1 = new QLabel(QStringLiteral("(ESC bricht  den Druck ab)"), bevel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(bevel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setMinimumWidth(260);
    // Not 0 to 0: Qt shows that range as a moving busy bar, while 0 of 1 stays empty.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressCaption = new QLabel(bevel);
    ProgressCaption->setObjectName(QStringLiteral("ProgressCaption"));
    ProgressCaption->setAlignment(Qt::AlignCenter);

    auto* inner = new QVBoxLayout(bevel);
    inner->setContentsMargins(16, 12, 16, 12);
    inner->addWidget(text);
    inner->addWidget(ProgressCaption);
    inner->addWidget(ProgressBar);
    inner->addWidget(Label1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    panelLayout->addWidget(bevel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(panel);
}

void PrintProgressWindow::SetProgress(int picture, int pictures, int page, int pages)
{
    if (pictures <= 0) {
        ProgressBar->setRange(0, 1);
        ProgressBar->setValue(0);
        ProgressCaption->clear();
        return;
    }
    ProgressBar->setRange(0, pictures);
    // Qt ignores a value outside the range, so it is clamped: picture 7 of 5 fills the bar to 5,
    // though the caption still says 7.
    ProgressBar->setValue(std::clamp(picture, 0, pictures));
    ProgressCaption->setText(QStringLiteral("Bild %1 von %2, Seite %3 von %4")
                                 .arg(picture)
                                 .arg(pictures)
                                 .arg(page)
                                 .arg(pages));
}

void PrintProgressWindow::ShowCentred()
{
    // The size has to be final before the centre is worked out from it.
    adjustSize();
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        // On a free area of 1920 x 1040 at 0,0 a window of 300 x 140 lands at 810,450.
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void PrintProgressWindow::FormKeyDown(QKeyEvent* event)
{
    // A single value, not a queue: a second key overwrites one that has not been read yet.
    if (m_lastKey)
        *m_lastKey = VirtualKeyFromQt(event->key());
}

void PrintProgressWindow::FormDblClick()
{
    hide();
}

void PrintProgressWindow::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
    // The base class is not called; Escape is just recorded and does not close the window.
    event->accept();
}

void PrintProgressWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    FormDblClick();
    event->accept();
}
