// "Graukeil" and the color dialog's "Graukeil drucken" on the recording printer (A4, 600 dpi):
// the position dialog as a user handles it, and what a print, a cancel or a refusal does to the
// position and the printer.
#include "core/print/recordingdevice.h"
#include "support/findchild.h"
#include "support/scriptedmessages.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/graywedgedialog.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
// Joins the colour dialog, the position dialog and a recording device, so that a click on the
// print button runs the whole way from the question to the printer calls. Tests steer it through
// dpi and answer, and asked counts the questions.
class GrayWedgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The resolution is asked for at each print, so a test can change dpi between two clicks.
        dlg.SetGrayWedgePrint(&form3, &device, [this] { return dpi; });
        // Stands in for the modal loop, which would wait for a user: it clicks one of the two
        // buttons and hands back the result the dialog set itself.
        form3.SetRunner([this](GrayWedgeDialog& d) {
            ++asked;
            (answer ? d.OK : d.Abbruch)->click();
            return d.result();
        });
    }
    // "Graukeil drucken".
    QPushButton* PrintButton() const { return FindChild<QPushButton>(dlg, "BTPrintGkril"); }
    // The TextOut and StretchDIBits calls of the prints so far.
    QStringList Drawn() const
    {
        // Leaves out the calls that begin and end documents, so that the expected lists hold only
        // what lands on the paper.
        QStringList drawn;
        for (const QString& call : device.CallTexts())
            if (call.startsWith(QLatin1String("TextOut"))
                || call.startsWith(QLatin1String("StretchDIBits")))
                drawn << call;
        return drawn;
    }

    ScriptedMessages messages;
    ColorCorrection correction;
    ColorDialog dlg { correction, nullptr };
    GrayWedgeDialog form3 { &dlg };
    RecordingDevice device;
    int dpi = 300;
    bool answer = true;
    int asked = 0;
};
} // namespace

TEST(GrayWedgeDialog, TextsSizeAndStartValue)
{
    GrayWedgeDialog form3;
    EXPECT_EQ(form3.objectName(), QStringLiteral("Form3"));
    EXPECT_EQ(form3.windowTitle(), QStringLiteral("Graukeil"));
    EXPECT_EQ(form3.size(), QSize(185, 114));
    EXPECT_EQ(form3.GroupBox1->title(), QStringLiteral("Oberer Rand"));
    EXPECT_EQ(form3.Label1->text(), QStringLiteral("x 10 mm"));
    EXPECT_GT(form3.Label1->font().pointSizeF(), form3.font().pointSizeF());
    EXPECT_EQ(form3.Position(), 1);
    EXPECT_TRUE(form3.OK->isDefault());
    EXPECT_EQ(form3.Abbruch->text().remove(u'&'), QStringLiteral("Abbruch"));
}

TEST(GrayWedgeDialog, OnlyTheArrowsChangeThePosition)
{
    GrayWedgeDialog form3;
    form3.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form3));
    form3.SpinEdit1->setFocus();
    QTest::keyClicks(form3.SpinEdit1, QStringLiteral("57"));
    QTest::keyClick(form3.SpinEdit1, Qt::Key_Backspace);
    QTest::keyClick(form3.SpinEdit1, Qt::Key_Delete);
    // Digits and both erasing keys are ignored, otherwise the field would now show something else
    // than "1".
    EXPECT_EQ(form3.Position(), 1);
    EXPECT_EQ(form3.SpinEdit1->text(), QStringLiteral("1"));
    QTest::keyClick(form3.SpinEdit1, Qt::Key_Up);
    EXPECT_EQ(form3.Position(), 2);
    // From 2 the four presses go to 1 and 0 and then have no effect: 0 is the lower limit, for
    // SetPosition below as well.
    for (int k = 0; k < 4; ++k)
        QTest::keyClick(form3.SpinEdit1, Qt::Key_Down);
    EXPECT_EQ(form3.Position(), 0);
    form3.SetPosition(-3);
    EXPECT_EQ(form3.Position(), 0);
}

TEST_F(GrayWedgeTest, ButtonIsEnabledOnlyWithAPrinter)
{
    EXPECT_TRUE(FindChild<QPushButton>(dlg, "BTPrintGkril")->isEnabled());
    ColorCorrection other;
    // A dialog that never got SetGrayWedgePrint has nothing to print on.
    ColorDialog unwired(other, nullptr);
    EXPECT_FALSE(FindChild<QPushButton>(unwired, "BTPrintGkril")->isEnabled());
}

TEST_F(GrayWedgeTest, TwoPrintsInARowAreNumberedNAndNPlusOne)
{
    PrintButton()->click();
    PrintButton()->click();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('\n').toStdString();
    // The position counts in steps of 10 mm, at 600 dpi 236.2 dots each: the first wedge starts at
    // 236, the second at 472. Both are 213 dots high (449 - 236 and 685 - 472). The number in
    // front is the position itself.
    EXPECT_EQ(Drawn(),
        QStringList({ "TextOut 0 236 1", "StretchDIBits 118 236 4653 449 (2369x106)",
            "TextOut 0 472 2", "StretchDIBits 118 472 4653 685 (2369x106)" }));
    EXPECT_EQ(device.CallTexts().count(QStringLiteral("EndDoc")), 2);
    // Each successful print moves the position on by one: 1, 2, 3.
    EXPECT_EQ(form3.Position(), 3);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(GrayWedgeTest, CancelPrintsNothingAndKeepsThePosition)
{
    answer = false;
    PrintButton()->click();
    EXPECT_EQ(asked, 1);
    // Not even the beginning of a document may reach the printer, since that alone could feed a
    // sheet.
    EXPECT_TRUE(device.Calls().isEmpty());
    EXPECT_EQ(form3.Position(), 1);
}

TEST_F(GrayWedgeTest, RefusalsAreShownAndKeepThePosition)
{
    struct Case {
        const char* name;
        int position, dpi;
        const char* beginError;
        const char* message;
    };
    const Case cases[] = {
        { "printer refuses the document", 1, 300, "Der Drucker „X“ nimmt keinen Druckauftrag an.",
            "Der Drucker „X“ nimmt keinen Druckauftrag an." },
        { "1 dpi", 1, 1, "", "Graukeil mit 1 dpi nicht möglich, Abbruch" },
        { "off the sheet", 28, 300, "",
            "Graukeil passt bei 28 x 10 mm nicht mehr auf die Seite, Abbruch" },
    };
    // The cases share one form and one device, so each sets the device, the messages, the position
    // and the resolution anew before it clicks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Clear();
        device.FailBeginDoc(QString::fromUtf8(c.beginError));
        messages.infos.clear();
        form3.SetPosition(c.position);
        dpi = c.dpi;
        PrintButton()->click();
        EXPECT_EQ(messages.infos, QStringList(QString::fromUtf8(c.message)));
        // The refusal comes before anything is recorded, so no half document is left behind.
        EXPECT_TRUE(device.Calls().isEmpty()) << device.CallTexts().join(", ").toStdString();
        EXPECT_EQ(form3.Position(), c.position);
        // No override cursor may remain, whichever way the print ended.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(GrayWedgeTest, AnErrorWhilePrintingEndsTheDocumentAndKeepsThePosition)
{
    // Fails in the middle of the document, when it has already begun. The override records nothing
    // itself; the remaining calls are still recorded by the base class.
    class FailingDevice : public RecordingDevice
    {
    public:
        void StretchDIBits(const QRect&, const QImage&) override
        {
            throw std::runtime_error("Druckertreiber abgestürzt");
        }
        // An empty function removes the wait, so the flag is true only while one is installed.
        void SetDeliveryWait(DeliveryWait wait) override { waiting = bool(wait); }
        bool waiting = false; // the dialog's wait for the print system still installed
    };
    FailingDevice failing;
    dlg.SetGrayWedgePrint(&form3, &failing, [] { return 300; });
    // Called directly instead of by a click, because Qt does not support exceptions that leave a
    // slot through its signal dispatch.
    EXPECT_THROW(dlg.BTPrintGkrilClick(), std::runtime_error);
    // Stops here if nothing was recorded: last() must not be called on an empty list.
    ASSERT_FALSE(failing.Calls().isEmpty());
    EXPECT_EQ(failing.Calls().last().name, QStringLiteral("EndDoc"));
    EXPECT_EQ(form3.Position(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(failing.waiting);
}
