// Entry point of the tools' window tests: the program's own application object on the offscreen platform,
// so that exceptions reach the log as they do in the program.
#include <gtest/gtest.h>

#include "test_state_folder.h"

#include "app/application.h"

int main(int argc, char** argv)
{
    const TestStateFolder stateFolder;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kavro::app::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
