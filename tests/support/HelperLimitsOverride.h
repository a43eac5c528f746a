#pragma once

#include "ImageHelper.h"

#include <QFile>
#include <QTemporaryDir>

// Sanitizer builds run the helper without its memory cap: there no cap makes it die.
#if defined(CONSOLE_IMAGE_HELPER_UNCAPPED)
inline constexpr bool kHelperCapped = false;
#else
inline constexpr bool kHelperCapped = true;
#endif

// A deadline that no case awaiting another limit or a reply reaches first, however loaded the
// machine.
inline constexpr int kDeadlineNeverFirst = 30000;

// Other limits for the image helper while alive; the earlier ones come back after.
class HelperLimitsOverride
{
public:
    explicit HelperLimitsOverride(const images::HelperLimits& limits) : FEarlier(images::helperLimits())
    {
        images::setHelperLimits(limits);
    }
    ~HelperLimitsOverride() { images::setHelperLimits(FEarlier); }
    HelperLimitsOverride(const HelperLimitsOverride&) = delete;
    HelperLimitsOverride& operator=(const HelperLimitsOverride&) = delete;

private:
    images::HelperLimits FEarlier;
};

// A shell script in `dir` to stand in for the helper; the console's process id, its
// argument, goes unread unless the body reads "$1".
inline QString helperScript(const QTemporaryDir& dir, const char* name, const QByteArray& body)
{
    QFile file(dir.filePath(QLatin1String(name)));
    if (file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + body + "\n") > 0)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    return file.fileName();
}

// Another program in the image helper's place while alive. Tests run outside the program's
// folder, so the client finds this one.
class HelperStandIn
{
public:
    explicit HelperStandIn(const QString& file) : FEarlier(images::helperProgram())
    {
        images::setHelperProgramFallback(file);
    }
    ~HelperStandIn() { images::setHelperProgramFallback(FEarlier); }
    HelperStandIn(const HelperStandIn&) = delete;
    HelperStandIn& operator=(const HelperStandIn&) = delete;

private:
    QString FEarlier;
};
