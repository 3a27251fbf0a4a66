// The component state stream's constants and the gain rescaling rule that
// the processor's reader and the controller's reader share.
#pragma once

#include <cstdint>

#include "compsettings.h"

namespace Karsel {

constexpr std::int32_t kStateVersion = 3;
constexpr std::int32_t kGainSteps = 61;
constexpr std::int32_t kLegacyGainSteps = 21;

// Turns stored position k on a scale of `steps` positions (steps >= 2) into a
// gain step 0..60. The product is formed in 64 bits so no scale overflows.
inline std::int32_t rescaleGainStep(std::int32_t k, std::int32_t steps)
{
    if (steps < 2)
        steps = kLegacyGainSteps;
    if (k < 0)
        k = 0;
    if (k > steps - 1)
        k = steps - 1;
    if (steps == kGainSteps)
        return k;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(k) * 60 / (steps - 1));
}

} // namespace Karsel
