#pragma once

#include "ImageHelper.h"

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
