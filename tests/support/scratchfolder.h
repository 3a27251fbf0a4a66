// A fresh, empty folder of the test's own under the system's temporary
// folder (Linux and Windows alike); the caller removes it.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace FenrowTest
{

// The new folder's path, e.g. /tmp/uidesctest-1a2b3c4d; empty when none
// can be made.
inline std::string makeScratchFolder(const std::string& prefix)
{
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = base / (prefix + "-" + std::to_string(random()));
        std::error_code error;
        // False when the name is taken: try another.
        if (std::filesystem::create_directory(candidate, error))
            return candidate.string();
    }
    return {};
}

} // namespace FenrowTest
