// A picture of a window as the host captured it: 0xRRGGBB per pixel, row by
// row. The same on every platform, so the tests' probes read it alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FenrowHost
{

struct WindowImage
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // 0 outside the picture.
    uint32_t pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] &
               0xffffff;
    }
};

} // namespace FenrowHost
