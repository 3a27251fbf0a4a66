// Platform window: the seam between a frame and the system's window. A
// platform (an X11 child window, a Win32 child window, an off-screen image)
// implements IPlatformWindow; the frame implements IPlatformWindowListener,
// the event source the window delivers its input, drawing and timers to.
//
// Coordinates at this seam are window pixels; the frame maps them through
// its zoom.
#pragma once

#include "../crect.h"
#include "../vstguifwd.h"
#include <functional>

namespace VSTGUI
{

class IPlatformWindowListener
{
public:
    virtual ~IPlatformWindowListener() noexcept = default;

    /** input from the window (mouse, wheel, keys), positions in window
     *  pixels; answers whether the frame consumed it (an unconsumed key goes
     *  back to the host) */
    virtual bool platformOnEvent(Event& event) = 0;
    /** the window wants updateRect (window pixels) drawn on device */
    virtual void platformDrawRect(IDrawDevice& device, const CRect& updateRect) = 0;
    /** the window's size changed from outside (pixels) */
    virtual void platformOnSizeChanged(const CRect& newSize) = 0;
    /** the window was activated or deactivated */
    virtual void platformOnActivate(bool state) = 0;
};

class IPlatformWindow : public AtomicReferenceCounted
{
public:
    using TimerCallback = std::function<void()>;
    /** the index of the chosen entry, or -1 when the menu was dismissed */
    using MenuResultCallback = std::function<void(COptionMenu* menu, int32_t index)>;

    /** creates the window inside parent (a platform handle of parentType) and
     *  starts delivering to listener */
    virtual bool open(void* parent, PlatformType parentType, IPlatformWindowListener* listener) = 0;
    /** stops all delivery and destroys the system window */
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    /** size and position in pixels inside the parent */
    virtual bool setSize(const CRect& pixelRect) = 0;
    virtual CRect getSize() const = 0;
    /** asks for platformDrawRect of this part soon */
    virtual void invalidRect(const CRect& pixelRect) = 0;
    /** pixels per window unit (backing scale) */
    virtual double getScaleFactor() const { return 1.; }

    /** calls callback every intervalMs on the UI thread; 0 when it cannot */
    virtual uint32_t startTimer(uint32_t intervalMs, TimerCallback callback) = 0;
    virtual void stopTimer(uint32_t timerID) = 0;

    /** shows menu at where (window pixels); result called once, later */
    virtual bool popupOptionMenu(COptionMenu* /*menu*/, const CPoint& /*where*/,
                                 MenuResultCallback /*result*/)
    {
        return false;
    }
    virtual void setMouseCursor(CCursorType /*type*/) {}
    /** the system handle (an X11 window id, an HWND), null off screen */
    virtual void* getPlatformHandle() const { return nullptr; }
};

} // namespace VSTGUI
