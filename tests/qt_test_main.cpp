// Entry point of the Qt test programs: one QApplication on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "test_state_folder.h"

int main(int argc, char** argv)
{
    const TestStateFolder stateFolder;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
