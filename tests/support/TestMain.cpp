#include "ImageHelper.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every suite gets a QApplication; GUI suites run on the offscreen platform.
int main(int argc, char** argv)
{
    // A test leaves the user's home alone: Qt's file dialog, for one, keeps its history in the
    // user's settings. Each test program gets an empty home of its own, gone when it ends.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Test programs live outside the program's folder, where the image helper is.
    images::setHelperProgramFallback(QStringLiteral(CONSOLE_IMAGE_HELPER_FILE));
    return RUN_ALL_TESTS();
}
