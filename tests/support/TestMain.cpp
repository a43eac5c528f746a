#include "ImageHelper.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every suite gets a QApplication; GUI suites run on the offscreen platform.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Test programs live outside the program's folder, where the image helper is.
    images::setHelperProgramFallback(QStringLiteral(CONSOLE_IMAGE_HELPER_FILE));
    return RUN_ALL_TESTS();
}
