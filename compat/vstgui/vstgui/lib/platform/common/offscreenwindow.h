// A platform window without a screen: the frame draws into a bitmap of the
// window's size, events are fed in by the caller, timers fire on request.
// Used by tests and for pictures of a view tree.
#pragma once

#include "../../cframe.h"
#include "../iplatformwindow.h"
#include <map>
#include <string>
#include <vector>

namespace VSTGUI
{

class OffscreenWindow : public IPlatformWindow
{
public:
    OffscreenWindow() = default;

    bool open(void* parent, PlatformType parentType, IPlatformWindowListener* listener) override;
    void close() override;
    bool isOpen() const override { return listener != nullptr; }
    bool setSize(const CRect& pixelRect) override;
    CRect getSize() const override { return size; }
    void invalidRect(const CRect& pixelRect) override;
    uint32_t startTimer(uint32_t intervalMs, TimerCallback callback) override;
    void stopTimer(uint32_t timerID) override;
    bool popupOptionMenu(COptionMenu* menu, const CPoint& where,
                         MenuResultCallback result) override;

    /** draws the parts asked for since the last render (true when any) */
    bool renderDirty();
    /** draws the whole window */
    void renderAll();
    /** the parts asked for and not drawn yet, merged, in pixels */
    const std::vector<CRect>& getDirtyRects() const { return dirtyRects; }

    /** the pixel at x, y (not premultiplied); transparent outside */
    CColor getPixel(uint32_t x, uint32_t y) const;
    bool writePNG(const std::string& path) const;
    const PlatformBitmapPtr& getBitmap() const { return bitmap; }

    /** delivers an event to the frame; true when it was consumed */
    bool sendEvent(Event& event);
    /** runs every timer callback once */
    void fireTimers();
    size_t getNumTimers() const { return timers.size(); }

    /** the last menu asked to pop up (the caller keeps it alive until it is
     *  answered), and a way to answer it */
    COptionMenu* getPendingMenu() const { return pendingMenu; }
    bool answerPendingMenu(int32_t index);

private:
    void render(const CRect& rect);

    IPlatformWindowListener* listener{nullptr};
    PlatformBitmapPtr bitmap;
    CRect size;
    std::vector<CRect> dirtyRects;
    std::map<uint32_t, TimerCallback> timers;
    uint32_t nextTimerID{1};
    COptionMenu* pendingMenu{nullptr};
    MenuResultCallback pendingMenuResult;
};

} // namespace VSTGUI
