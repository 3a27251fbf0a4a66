// A PNG from the bundle's Resources folder, read with cairo, with pixel
// probes for the tests.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace FenrowTest
{

struct Pixel
{
    double red;
    double green;
    double blue;
    double alpha; // all 0..255, colour not premultiplied

    double luminance() const { return 0.2126 * red + 0.7152 * green + 0.0722 * blue; }
};

class PanelImage
{
public:
    explicit PanelImage(const std::string& path);

    bool loaded() const;
    int width() const;
    int height() const;
    // The pixel whose square holds the point (x, y) of pixel coordinates.
    Pixel at(double x, double y) const;
    // Whether every pixel of the two rectangles (same size) is the same.
    bool sameArea(int x0, int y0, int x1, int y1, int width, int height) const;

private:
    struct Deleter
    {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    std::unique_ptr<cairo_surface_t, Deleter> surface;
};

} // namespace FenrowTest
