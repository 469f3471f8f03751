/*
 * Checks the edit for times of day, which shows hours and minutes as "07:30" and reads its value
 * back from that text. Out-of-range parts are replaced, but text that is no time is kept and
 * reported: as a message on leaving, as a ConversionError to code that calls Value or Update.
 */
#include "core/text/numbertext.h"
#include "edittesting.h"
#include "support/scriptedmessages.h"
#include "ui/controls/timeedit.h"

#include <QSignalSpy>

namespace
{

class TimeEditTest : public EditWindowTest
{
};

} // namespace

TEST_F(TimeEditTest, LeavingShowsHoursAndMinutes)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // A point separates as well as a colon, and missing minutes are 0. In "25:70" each part is
    // handled by itself: the hour, being past 23, becomes 0 and the minute is cut to 59.
    const Case cases[] = {
        { "7.30", "07:30" },
        { "7:30", "07:30" },
        { "25:70", "00:59" },
        { "7", "07:00" },
        { "24", "00:00" },
        { "", "00:00" },
        { "0:5", "00:05" },
    };
    auto* edit = Add<TimeEdit>();
    QSignalSpy exits(edit, &TimeEdit::OnExit);
    for (const Case& c : cases) {
        TypeOver(edit, QString::fromLatin1(c.typed));
        exits.clear();
        Leave(edit);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(exits.count(), 1) << c.typed;
    }
}

TEST_F(TimeEditTest, EinheitAndHoursValue)
{
    auto* edit = Add<TimeEdit>();
    edit->SetHoursValue(7.5);
    EXPECT_EQ(edit->text(), QStringLiteral("07:30"));
    EXPECT_DOUBLE_EQ(edit->HoursValue(), 7.5);
    // Value is a fraction of a day, HoursValue the same time in hours: 7.5 / 24 = 0.3125.
    EXPECT_DOUBLE_EQ(edit->Value(), 7.5 / 24);
    edit->SetUnit(QStringLiteral("Uhr"));
    EXPECT_EQ(edit->text(), QStringLiteral("07:30Uhr"));
    TypeOver(edit, QStringLiteral(" 8:15 Uhr "));
    Leave(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("08:15Uhr"));
    EXPECT_DOUBLE_EQ(edit->HoursValue(), 8.25);
}

TEST_F(TimeEditTest, BadTextIsReportedAndKept)
{
    ScriptedMessages messages;
    auto* edit = Add<TimeEdit>();
    QSignalSpy exits(edit, &TimeEdit::OnExit);
    TypeOver(edit, QStringLiteral("7:3x"));
    EXPECT_THROW(edit->Value(), ConversionError);
    Leave(edit);
    EXPECT_TRUE(messages.infos.isEmpty()); // shown once the focus change is over
    // Runs the queued message, which Leave itself does not show.
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("'7:3x' ist keine gültige Uhrzeit")))
        << messages.infos[0].toStdString();
    EXPECT_EQ(edit->text(), QStringLiteral("7:3x"));
    // The leave was not completed, so listeners do not get an OnExit with text they cannot read.
    EXPECT_EQ(exits.count(), 0);
    EXPECT_THROW(edit->Update(), ConversionError); // code that asks gets the error itself
}
