#pragma once

// What the image benchmarks share: an application on the offscreen platform unless another is
// named, whose image helper is the one this build made, and medians.

#include "ImageHelper.h"

#include <QApplication>

#include <algorithm>
#include <vector>

struct OffscreenUnlessNamed
{
    OffscreenUnlessNamed()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

// The platform is chosen before the application starts.
class ImageBenchApplication : private OffscreenUnlessNamed, public QApplication
{
public:
    ImageBenchApplication(int& argc, char** argv) : QApplication(argc, argv)
    {
        // Benchmarks live outside the program's folder, where the helper is.
        images::setHelperProgramFallback(QStringLiteral(CONSOLE_IMAGE_HELPER_FILE));
    }
};

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
