#pragma once

#include "ImageHelper.h"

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
