/*
 * Stands in for a window with a bitmap. setSize makes the bitmap and marks all of it dirty, and
 * invalidRect merges requests into separate dirty rectangles. renderDirty or renderAll then clear
 * each part and have the listener draw it through a bitmap draw device. Timers and a popup menu
 * are only stored until the caller fires or answers them. open must succeed before rendering or
 * events reach the listener.
 */
#include "offscreenwindow.h"
#include "../platformfactory.h"
#include <cmath>
#include <fstream>

namespace VSTGUI
{

bool OffscreenWindow::open(void* /*parent*/, PlatformType /*parentType*/,
                           IPlatformWindowListener* windowListener)
{
    // A null listener is refused, so isOpen stays false.
    if (!windowListener)
        return false;
    listener = windowListener;
    return true;
}

void OffscreenWindow::close()
{
    listener = nullptr;
    timers.clear();
    pendingMenu = nullptr;
    pendingMenuResult = nullptr;
}

bool OffscreenWindow::setSize(const CRect& pixelRect)
{
    // Width and height round up, so a 10.2 by 5 pixel rect gives an 11 by 5 bitmap.
    const CPoint pixels(std::ceil(pixelRect.getWidth()), std::ceil(pixelRect.getHeight()));
    auto newBitmap = getPlatformFactory().createBitmap(pixels);
    // On failure the old bitmap, size and dirty list are left as they were.
    if (!newBitmap)
        return false;
    size = pixelRect;
    bitmap = newBitmap;
    dirtyRects.clear();
    dirtyRects.push_back(CRect(0., 0., pixels.x, pixels.y));
    return true;
}

void OffscreenWindow::invalidRect(const CRect& pixelRect)
{
    CRect r(pixelRect);
    r.bound(CRect(0., 0., size.getWidth(), size.getHeight()));
    if (r.isEmpty())
        return;
    // merge with every part it touches, until nothing overlaps any more
    bool merged = true;
    while (merged)
    {
        merged = false;
        for (auto it = dirtyRects.begin(); it != dirtyRects.end(); ++it)
        {
            // If an existing part already holds r, the list stays unchanged.
            if (it->rectInside(r))
                return;
            if (it->rectOverlap(r))
            {
                // Uniting can grow r over parts already passed, so the scan restarts after each
                // erase; the break also keeps the erased iterator from being used. Example: with
                // parts 0,0,10,10 and 20,0,30,10, r = 5,0,25,10 absorbs one, restarts, then
                // absorbs the other.
                r.unite(*it);
                dirtyRects.erase(it);
                merged = true;
                break;
            }
        }
    }
    dirtyRects.push_back(r);
}

uint32_t OffscreenWindow::startTimer(uint32_t /*intervalMs*/, TimerCallback callback)
{
    if (!callback)
        return 0;
    // Ids count up from 1, since 0 is what a refused timer returns.
    auto id = nextTimerID++;
    timers.emplace(id, std::move(callback));
    return id;
}

void OffscreenWindow::stopTimer(uint32_t timerID)
{
    timers.erase(timerID);
}

bool OffscreenWindow::popupOptionMenu(COptionMenu* menu, const CPoint& /*where*/,
                                      MenuResultCallback result)
{
    if (!menu || !result)
        return false;
    pendingMenu = menu;
    pendingMenuResult = std::move(result);
    return true;
}

bool OffscreenWindow::answerPendingMenu(int32_t index)
{
    if (!pendingMenu || !pendingMenuResult)
        return false;
    // The pending state is cleared before the callback runs, so a callback that pops up another
    // menu keeps it.
    auto menu = pendingMenu;
    auto result = std::move(pendingMenuResult);
    pendingMenu = nullptr;
    pendingMenuResult = nullptr;
    result(menu, index);
    return true;
}

void OffscreenWindow::render(const CRect& rect)
{
    if (!bitmap || !listener)
        return;
    auto device = getPlatformFactory().createBitmapDrawDevice(bitmap);
    if (!device)
        return;
    DrawDeviceState state;
    state.clip = rect;
    // Clearing first makes the frame draw onto transparent pixels in that part.
    device->clearRect(state, rect);
    listener->platformDrawRect(*device, rect);
}

bool OffscreenWindow::renderDirty()
{
    // Moving the list out first means a draw that calls invalidRect adds to the next round, not to
    // the list being walked; clear leaves the moved-from vector empty.
    auto rects = std::move(dirtyRects);
    dirtyRects.clear();
    for (const auto& r : rects)
        render(r);
    return !rects.empty();
}

void OffscreenWindow::renderAll()
{
    dirtyRects.clear();
    // The size is rounded up the same way setSize sized the bitmap.
    render(CRect(0., 0., std::ceil(size.getWidth()), std::ceil(size.getHeight())));
}

CColor OffscreenWindow::getPixel(uint32_t x, uint32_t y) const
{
    CColor color(0, 0, 0, 0);
    if (bitmap)
        bitmap->readPixel(x, y, color);
    return color;
}

bool OffscreenWindow::writePNG(const std::string& path) const
{
    if (!bitmap)
        return false;
    auto buffer = getPlatformFactory().createBitmapMemoryPNGRepresentation(bitmap);
    if (buffer.empty())
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(buffer.data()),
               static_cast<std::streamsize>(buffer.size()));
    // The stream state decides the result, so a path that cannot be opened or a failed write gives
    // false.
    return static_cast<bool>(file);
}

bool OffscreenWindow::sendEvent(Event& event)
{
    if (!listener)
        return false;
    return listener->platformOnEvent(event);
}

void OffscreenWindow::fireTimers()
{
    // The callbacks are copied first, so one that starts or stops timers does not change the map
    // while it is being looped over.
    std::vector<TimerCallback> callbacks;
    for (auto& entry : timers)
        callbacks.push_back(entry.second);
    for (auto& callback : callbacks)
        callback();
}

} // namespace VSTGUI
