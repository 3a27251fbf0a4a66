// The editor host on its own, with a plain xcb view standing in for a
// plug-in: embedding and size, resize requests, the run loop's handlers and
// timers, real XTest input and the window picture.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "editorhost.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "xvfbdisplay.h"

using namespace Steinberg;
using FenrowHost::EditorHost;
using FenrowHost::EditorHostOptions;

namespace
{

constexpr uint32_t kViewColour = 0x3070c0;

// A minimal Linux plug-in view: its own X connection, a child window of
// the host's filled with one colour, X events through the host's run loop.
class XcbTestView : public IPlugView,
                    public IPlugViewContentScaleSupport,
                    public Linux::IEventHandler,
                    public Linux::ITimerHandler
{
public:
    XcbTestView(int width, int height) : width(width), height(height) {}
    // Calls removed so the connection and run-loop registrations go away even if the host never
    // called it; removed nulls both, so a second call does nothing.
    virtual ~XcbTestView() { removed(); }

    // Counters and logs the tests read: fdCalls and timerCalls count the two wake-up paths, and
    // the vectors record X button numbers and keycodes in arrival order.
    int fdCalls = 0;
    int timerCalls = 0;
    std::vector<int> buttonsPressed;
    std::vector<int> keysPressed;
    float scale = 1.f;
    // Set only when the frame offers an IRunLoop during attached.
    bool attachedToRunLoop = false;

    // Asks the host for a new size, as a zoom change does.
    bool requestSize(int w, int h)
    {
        ViewRect r(0, 0, w, h);
        // Fails when no frame has been set yet or the host refuses the size; a host that accepts
        // calls onSize, which updates width and height.
        return frame && frame->resizeView(this, &r) == kResultTrue;
    }

    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
    {
        return std::string(type) == kPlatformTypeX11EmbedWindowID ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString) override
    {
        // The view's own X connection, separate from the host's; the host's window is only the
        // parent.
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            return kResultFalse;
        // For the X11 embed type, the parent pointer carries the X window id.
        const auto parentWindow = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(parent));
        window = xcb_generate_id(connection);
        // The values must follow the mask bits' order, background pixel before event mask; the
        // background fill makes the window show kViewColour without drawing.
        const uint32_t values[] = {kViewColour, XCB_EVENT_MASK_BUTTON_PRESS |
                                                    XCB_EVENT_MASK_KEY_PRESS |
                                                    XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, parentWindow, 0, 0,
                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(connection, window);
        // Flushes so the server creates and maps the window before the host captures or sends
        // input.
        xcb_flush(connection);
        if (frame)
        {
            FUnknownPtr<Linux::IRunLoop> loop(frame);
            if (loop)
            {
                runLoop = loop;
                // Events reach drain through two paths: the connection's descriptor, and a 16 ms
                // timer that still drains when the descriptor is never signalled.
                runLoop->registerEventHandler(this, xcb_get_file_descriptor(connection));
                runLoop->registerTimer(this, 16);
                attachedToRunLoop = true;
            }
        }
        return kResultTrue;
    }
    tresult PLUGIN_API removed() override
    {
        // Unregisters before disconnecting, so the loop never calls back onto a closed descriptor.
        if (runLoop)
        {
            runLoop->unregisterEventHandler(this);
            runLoop->unregisterTimer(this);
            runLoop = nullptr;
        }
        if (connection)
        {
            xcb_disconnect(connection);
            connection = nullptr;
        }
        return kResultTrue;
    }
    tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect* size) override
    {
        *size = ViewRect(0, 0, width, height);
        return kResultTrue;
    }
    // Stores the new size so getSize reports it; the resize test relies on this.
    tresult PLUGIN_API onSize(ViewRect* newSize) override
    {
        width = newSize->getWidth();
        height = newSize->getHeight();
        if (connection)
        {
            const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
            xcb_configure_window(connection, window,
                                 XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
            xcb_flush(connection);
        }
        return kResultTrue;
    }
    tresult PLUGIN_API onFocus(TBool) override { return kResultTrue; }
    tresult PLUGIN_API setFrame(IPlugFrame* f) override
    {
        frame = f;
        return kResultTrue;
    }
    // Refusing user resizes leaves resizeView from the view itself as the only way the size
    // changes.
    tresult PLUGIN_API canResize() override { return kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultTrue; }
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override
    {
        scale = factor;
        return kResultTrue;
    }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override
    {
        ++fdCalls;
        drain();
    }
    void PLUGIN_API onTimer() override
    {
        ++timerCalls;
        drain();
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // FUnknown maps through IPlugView to pick one base among several; each match adds a
        // reference before returning.
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugView)
        QUERY_INTERFACE(iid, obj, IPlugView::iid, IPlugView)
        QUERY_INTERFACE(iid, obj, IPlugViewContentScaleSupport::iid, IPlugViewContentScaleSupport)
        QUERY_INTERFACE(iid, obj, Linux::IEventHandler::iid, Linux::IEventHandler)
        QUERY_INTERFACE(iid, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    // Starts at 1 for the creator; each test ends with release to drop that reference, and the
    // count reaching zero deletes the view.
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override
    {
        const uint32 r = --refs;
        if (r == 0)
            delete this;
        return r;
    }

private:
    void drain()
    {
        if (!connection)
            return;
        // Polls without blocking until the queue is empty, so one wake-up handles every queued
        // event.
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection))
        {
            // Masking clears the bit X sets on SendEvent events, so synthetic and real events
            // match the same type.
            const int type = e->response_type & 0x7f;
            if (type == XCB_BUTTON_PRESS)
                buttonsPressed.push_back(reinterpret_cast<xcb_button_press_event_t*>(e)->detail);
            if (type == XCB_KEY_PRESS)
                keysPressed.push_back(reinterpret_cast<xcb_key_press_event_t*>(e)->detail);
            // xcb allocates each event with malloc, and the caller frees it.
            std::free(e);
        }
    }

    int width;
    int height;
    IPtr<IPlugFrame> frame;
    IPtr<Linux::IRunLoop> runLoop;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    std::atomic<uint32> refs{1};
};

class EditorHostTest : public ::testing::Test
{
protected:
    // signalFds false keeps the host from ever calling onFDIsSet. EXPECT rather than ASSERT is
    // used because ASSERT cannot appear in a function returning a value, so callers assert on the
    // result.
    std::unique_ptr<EditorHost> makeHost(bool signalFds = true)
    {
        EditorHostOptions options;
        options.display = FenrowTest::useXvfbDisplay();
        options.signalFileDescriptors = signalFds;
        std::string error;
        auto host = EditorHost::create(options, error);
        EXPECT_TRUE(host) << error;
        return host;
    }
};

TEST_F(EditorHostTest, EmbedsTheViewAtItsSizeAndCapturesItsPixels)
{
    auto host = makeHost();
    ASSERT_TRUE(host);
    auto* view = new XcbTestView(220, 140);
    std::string error;
    ASSERT_TRUE(host->open(view, error)) << error;
    EXPECT_TRUE(view->attachedToRunLoop);
    const ViewRect size = host->windowSize();
    EXPECT_EQ(size.getWidth(), 220);
    EXPECT_EQ(size.getHeight(), 140);
    EXPECT_EQ(host->childWindows().size(), 1u);

    // Gives the server time to map and paint the window before capture; the pixel at (219, 139),
    // the last one, shows the colour fills the whole 220 by 140 area.
    host->runFor(std::chrono::milliseconds(50));
    const auto image = host->capture();
    ASSERT_EQ(image.width, 220);
    EXPECT_EQ(image.pixel(10, 10), kViewColour);
    EXPECT_EQ(image.pixel(219, 139), kViewColour);
    const std::string png = ::testing::TempDir() + "editorhost_capture.png";
    EXPECT_TRUE(FenrowHost::savePng(image, png));

    host->close();
    // Zero handlers and timers after close show removed unregistered everything attached
    // registered.
    EXPECT_EQ(host->runLoop().eventHandlerCount(), 0u);
    EXPECT_EQ(host->runLoop().timerCount(), 0u);
    view->release();
}

TEST_F(EditorHostTest, HonoursResizeRequestsAndPassesContentScale)
{
    auto host = makeHost();
    ASSERT_TRUE(host);
    auto* view = new XcbTestView(200, 100);
    std::string error;
    ASSERT_TRUE(host->open(view, error)) << error;
    // 300 by 150 travels through resizeView; the host resizes its window, records one request, and
    // calls onSize.
    ASSERT_TRUE(view->requestSize(300, 150));
    EXPECT_EQ(host->windowSize().getWidth(), 300);
    EXPECT_EQ(host->windowSize().getHeight(), 150);
    ASSERT_EQ(host->resizeRequests().size(), 1u);
    ViewRect now;
    view->getSize(&now);
    EXPECT_EQ(now.getWidth(), 300) << "the host calls onSize after resizing";
    // Reaches the view through IPlugViewContentScaleSupport.
    EXPECT_TRUE(host->setContentScale(2.f));
    EXPECT_FLOAT_EQ(view->scale, 2.f);
    host->close();
    view->release();
}

TEST_F(EditorHostTest, DeliversRealPointerAndKeyInput)
{
    auto host = makeHost();
    ASSERT_TRUE(host);
    auto* view = new XcbTestView(200, 100);
    std::string error;
    ASSERT_TRUE(host->open(view, error)) << error;
    host->runFor(std::chrono::milliseconds(30));
    // Buttons 4 to 7 are the X wheel buttons, vertical then horizontal; they reach the view's
    // window as ordinary presses, in order.
    for (int button : {1, 3, 4, 5, 6, 7})
        host->click(50, 50, button);
    EXPECT_TRUE(host->runUntil([&] { return view->buttonsPressed.size() >= 6; }));
    EXPECT_EQ(view->buttonsPressed, (std::vector<int>{1, 3, 4, 5, 6, 7}));
    // At least one descriptor wake-up shows the fd path, not only the timer, delivered events.
    EXPECT_GT(view->fdCalls, 0);

    // With the pointer over the view, keys go to its window; elsewhere the
    // host window has them and offers them to the view.
    host->tapKey('a');
    EXPECT_TRUE(host->runUntil([&] { return !view->keysPressed.empty(); }));
    host->close();
    view->release();
}

TEST_F(EditorHostTest, NeverSignalledDescriptorsLeaveOnlyTheTimers)
{
    auto host = makeHost(false);
    ASSERT_TRUE(host);
    auto* view = new XcbTestView(200, 100);
    std::string error;
    ASSERT_TRUE(host->open(view, error)) << error;
    host->click(20, 20, 1);
    EXPECT_TRUE(host->runUntil([&] { return !view->buttonsPressed.empty(); }));
    // No fd calls at all, yet the click arrives, so the timer alone drained the connection.
    EXPECT_EQ(view->fdCalls, 0);
    EXPECT_GT(view->timerCalls, 0);
    host->close();
    view->release();
}

TEST(RunLoopTest, HandlersMayUnregisterThemselvesAndPostedWorkRunsOnTheLoop)
{
    IPtr<FenrowHost::RunLoop> loop = owned(FenrowHost::RunLoop::create());
    // Lives on the stack, so release only counts down and never deletes.
    struct SelfRemovingTimer : Linux::ITimerHandler
    {
        FenrowHost::RunLoop* loop = nullptr;
        int calls = 0;
        void PLUGIN_API onTimer() override
        {
            ++calls;
            // Unregisters from inside its own callback, which the loop must survive.
            loop->unregisterTimer(this);
        }
        tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
        uint32 PLUGIN_API addRef() override { return ++refs; }
        uint32 PLUGIN_API release() override { return --refs; }
        uint32 refs = 1;
    } timer;
    timer.loop = loop;
    EXPECT_EQ(loop->registerTimer(&timer, 5), kResultTrue);
    // Registering takes a reference (1 to 2) and unregistering gives it back; with a 5 ms period
    // over 40 ms, one call proves the self-removal took effect.
    EXPECT_EQ(timer.refs, 2u);
    loop->runFor(std::chrono::milliseconds(40));
    EXPECT_EQ(timer.calls, 1);
    EXPECT_EQ(timer.refs, 1u);
    EXPECT_EQ(loop->registerTimer(nullptr, 5), kInvalidArgument);
    // A second unregister of the same handler reports it is not registered.
    EXPECT_EQ(loop->unregisterTimer(&timer), kResultFalse);

    std::atomic<bool> ran{false};
    // Posted from another thread, the work runs only when the loop runs, so ran turns true inside
    // runUntil.
    std::thread other([&] { loop->post([&] { ran = true; }); });
    other.join();
    EXPECT_TRUE(loop->runUntil([&] { return ran.load(); }, std::chrono::milliseconds(500)));
}

} // namespace
