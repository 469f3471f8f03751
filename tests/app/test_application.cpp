/*
 * Checks that an exception leaving an event handler is shown as a message and the event loop runs
 * on, under an Application that main creates before the tests.
 */
#include "app/application.h"
#include "support/scriptedmessages.h"

#include <QTimer>

#include <gtest/gtest.h>
#include <stdexcept>

TEST(Application, ErrorInAHandlerIsShownAndTheProgramGoesOn)
{
    ScriptedMessages messages;
    QObject target;
    bool after = false;
    QTimer::singleShot(0, &target, [] { throw std::runtime_error("Datei x.jpg ist beschädigt"); });
    // Queued after the throwing timer, so it proves that later events still arrive.
    QTimer::singleShot(0, &target, [&after] { after = true; });
    QTimer::singleShot(10, qApp, &QCoreApplication::quit);
    qApp->exec();
    EXPECT_EQ(messages.infos, QStringList({ "Datei x.jpg ist beschädigt" }));
    EXPECT_TRUE(after);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
