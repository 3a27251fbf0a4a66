#include "scalefactorutils.h"

#include "../uiattributes.h"

#include <cmath>

namespace VSTGUI
{
namespace Detail
{
namespace
{

constexpr const char kScaleMarks[] = {'#', '_'};

// Where the number of a scale suffix ending at xIndex (the 'x') starts, or
// npos when there is no mark before it with a positive number between.
size_t scaleNumberStart(const std::string& name, size_t xIndex, double& scaleFactor)
{
    if (xIndex == std::string::npos || xIndex == 0)
        return std::string::npos;
    for (const char mark : kScaleMarks)
    {
        const size_t markIndex = name.rfind(mark, xIndex - 1);
        if (markIndex == std::string::npos)
            continue;
        const std::string number = name.substr(markIndex + 1, xIndex - markIndex - 1);
        double value = 0.;
        if (number.empty() || !UIAttributes::stringToDouble(number, value) ||
            !std::isfinite(value) || value <= 0.)
            return std::string::npos;
        scaleFactor = value;
        return markIndex;
    }
    return std::string::npos;
}

} // namespace

bool decodeScaleFactorFromName(const std::string& fileName, double& scaleFactor)
{
    double value = 0.;
    if (scaleNumberStart(fileName, fileName.rfind("x."), value) == std::string::npos)
        return false;
    scaleFactor = value;
    return true;
}

std::string removeScaleFactorFromName(const std::string& name)
{
    if (name.empty() || name.back() != 'x')
        return {};
    double ignored = 0.;
    const size_t markIndex = scaleNumberStart(name, name.size() - 1, ignored);
    return markIndex == std::string::npos ? std::string() : name.substr(0, markIndex);
}

} // namespace Detail
} // namespace VSTGUI
