#include "ui/windows/graywedgedialog.h"

#include "ui/controls/altkeys.h"

#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

namespace
{
// A spin box whose number cannot be typed, pasted or deleted: only the arrows, the arrow keys
// and the wheel change it.
class ArrowOnlySpinBox : public QSpinBox
{
public:
    explicit ArrowOnlySpinBox(QWidget* parent)
        : QSpinBox(parent)
    {
        lineEdit()->setReadOnly(true);
    }
};
} // namespace

GrayWedgeDialog::GrayWedgeDialog(QWidget* parent)
    // A small question box: a title and a close box, nothing to minimise or maximise.
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Graukeil"));
    setFixedSize(ClientWidth, ClientHeight);

    GroupBox1 = new QGroupBox(QStringLiteral("Oberer Rand"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 169, 65);
    SpinEdit1 = new ArrowOnlySpinBox(GroupBox1);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(16, 16, 41, 26); // (24, 24) in the window
    // Below 0 the wedge would start above the printable area: the down arrow stops at 0.
    SpinEdit1->setRange(0, MaxPosition);
    SpinEdit1->setValue(1);
    Label1 = new QLabel(QStringLiteral("x 10 mm"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont larger = Label1->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.4);
    Label1->setFont(larger);
    Label1->setGeometry(72, 16, 90, 26); // (80, 24) in the window

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(8, 81, 80, 25);
    OK->setDefault(true);
    Abbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    Abbruch->setObjectName(QStringLiteral("Abbruch"));
    Abbruch->setGeometry(97, 81, 80, 25);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Abbruch, &QPushButton::clicked, this, &QDialog::reject);
    AssignAltKeys(*this);
    SpinEdit1->setFocus();
}

bool GrayWedgeDialog::Ask()
{
    const int result = m_runner ? m_runner(*this) : exec();
    return result == QDialog::Accepted;
}

int GrayWedgeDialog::Position() const
{
    return SpinEdit1->value();
}

void GrayWedgeDialog::SetPosition(int n)
{
    SpinEdit1->setValue(n);
}

GrayWedgeDialog::Runner GrayWedgeDialog::SetRunner(Runner runner)
{
    Runner previous = std::move(m_runner);
    m_runner = std::move(runner);
    return previous;
}

void GrayWedgeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
