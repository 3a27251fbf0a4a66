// The display of the shared Xvfb the test fixture started.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace FenrowTest
{

// The display name the fixture wrote, or DISPLAY when run by hand outside
// CTest; empty when there is neither.
inline std::string xvfbDisplay()
{
    if (const char* file = std::getenv("FENROW_XVFB_DISPLAY_FILE"))
    {
        std::ifstream in(file);
        std::string name;
        if (in >> name)
            return name;
    }
    const char* env = std::getenv("DISPLAY");
    return env ? env : "";
}

} // namespace FenrowTest

namespace FenrowTest
{

// Points DISPLAY at the fixture's server so that plug-in code, which opens
// its own connection, meets the same server as the host.
inline std::string useXvfbDisplay()
{
    const std::string name = xvfbDisplay();
    if (!name.empty())
        setenv("DISPLAY", name.c_str(), 1);
    return name;
}

} // namespace FenrowTest
