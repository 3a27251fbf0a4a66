// The VST3 host's run loop (Steinberg::Linux::IRunLoop, which Linux hosts
// offer through their IPlugFrame) as the run loop a Linux editor window
// needs (VSTGUI::X11::IRunLoop).
#pragma once

#include <algorithm>
#include <atomic>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "vstgui/lib/platform/platform_x11.h"

namespace VSTGUI
{
namespace X11
{

// Wraps each handler in a bridge object that the host calls. The class keeps its own reference to
// every bridge it registered. On destruction it detaches each bridge from its handler and
// unregisters it from the host.
class VST3RunLoop : public IRunLoop, public AtomicReferenceCounted
{
public:
    // Null when the plug frame offers no run loop.
    static SharedPointer<VST3RunLoop> fromPlugFrame(Steinberg::IPlugFrame* plugFrame)
    {
        if (plugFrame == nullptr)
            return nullptr;
        Steinberg::Linux::IRunLoop* hostLoop = nullptr;
        // A successful queryInterface hands back an interface with one reference already added. A
        // failed query, or a null pointer despite success, means the frame has no run loop.
        if (plugFrame->queryInterface(Steinberg::Linux::IRunLoop::iid,
                                      reinterpret_cast<void**>(&hostLoop)) !=
                Steinberg::kResultTrue ||
            hostLoop == nullptr)
            return nullptr;
        // Steinberg::owned adopts the reference that queryInterface added without adding another,
        // so this wrapper holds exactly one reference to the host loop.
        return makeOwned<VST3RunLoop>(Steinberg::owned(hostLoop));
    }

    explicit VST3RunLoop(Steinberg::IPtr<Steinberg::Linux::IRunLoop> hostLoop)
        : host(std::move(hostLoop))
    {
    }

    // Each target is cleared before its bridge is unregistered. A host that still holds a bridge
    // and calls it later then reaches no handler.
    ~VST3RunLoop() noexcept override
    {
        for (auto& e : events)
        {
            e->target = nullptr;
            host->unregisterEventHandler(e);
        }
        for (auto& t : timers)
        {
            t->target = nullptr;
            host->unregisterTimer(t);
        }
    }

    bool registerEventHandler(int fd, IEventHandler* handler) override
    {
        if (handler == nullptr)
            return false;
        // The bridge starts with a count of 1, which owned() adopts. If the host refuses it, the
        // IPtr drops that count here and the bridge deletes itself.
        auto bridge = Steinberg::owned(new EventBridge(handler));
        if (host->registerEventHandler(bridge, fd) != Steinberg::kResultTrue)
            return false;
        // Only registrations the host accepted are kept, so unregistering and the destructor touch
        // only bridges the host knows.
        events.push_back(bridge);
        return true;
    }

    // Removes the first bridge found for this handler. A handler registered twice needs two calls.
    bool unregisterEventHandler(IEventHandler* handler) override
    {
        return remove(events, handler,
                      [this](EventBridge* b)
                      { return host->unregisterEventHandler(b) == Steinberg::kResultTrue; });
    }

    bool registerTimer(uint64_t interval, ITimerHandler* handler) override
    {
        if (handler == nullptr)
            return false;
        auto bridge = Steinberg::owned(new TimerBridge(handler));
        if (host->registerTimer(bridge, interval) != Steinberg::kResultTrue)
            return false;
        timers.push_back(bridge);
        return true;
    }

    bool unregisterTimer(ITimerHandler* handler) override
    {
        return remove(timers, handler,
                      [this](TimerBridge* b)
                      { return host->unregisterTimer(b) == Steinberg::kResultTrue; });
    }

private:
    // The host calls these; each forwards to its handler until it is
    // unregistered (the host may still hold a reference for a while).
    template <typename Interface, typename Target, void (Target::*Call)()> struct Bridge : Interface
    {
        // The bridge does not own its target; the target is only a pointer to the handler.
        explicit Bridge(Target* t) : target(t) {}
        virtual ~Bridge() = default;
        void forward()
        {
            // The target is null once unregistered, so late calls from the host are ignored.
            if (target)
                (target->*Call)();
        }
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
        {
            // Answers for its own interface and for FUnknown, adding a reference as COM rules
            // require.
            if (Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid) ||
                Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
            {
                addRef();
                *obj = static_cast<Interface*>(this);
                return Steinberg::kResultOk;
            }
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
        Steinberg::uint32 PLUGIN_API release() override
        {
            // Decrements atomically and deletes at zero. The host and this run loop may release
            // from different places.
            const Steinberg::uint32 r = --refs;
            if (r == 0)
                delete this;
            return r;
        }
        Target* target;
        std::atomic<Steinberg::uint32> refs{1};
    };

    struct EventBridge
        : Bridge<Steinberg::Linux::IEventHandler, IEventHandler, &IEventHandler::onEvent>
    {
        using Bridge::Bridge;
        // The descriptor is not passed on: IEventHandler::onEvent takes no argument, and the
        // bridge already knows its handler.
        void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override { forward(); }
    };
    struct TimerBridge
        : Bridge<Steinberg::Linux::ITimerHandler, ITimerHandler, &ITimerHandler::onTimer>
    {
        using Bridge::Bridge;
        void PLUGIN_API onTimer() override { forward(); }
    };

    template <typename B, typename Handler, typename Unregister>
    static bool remove(std::vector<Steinberg::IPtr<B>>& list, Handler* handler,
                       Unregister unregister)
    {
        // Matches by handler pointer. The target is cleared before unregistering, and the entry is
        // erased even when the host reports failure. The host's answer is what gets returned.
        auto it =
            std::find_if(list.begin(), list.end(),
                         [handler](const Steinberg::IPtr<B>& b) { return b->target == handler; });
        if (it == list.end())
            return false;
        (*it)->target = nullptr;
        const bool ok = unregister(it->get());
        list.erase(it);
        return ok;
    }

    Steinberg::IPtr<Steinberg::Linux::IRunLoop> host;
    std::vector<Steinberg::IPtr<EventBridge>> events;
    std::vector<Steinberg::IPtr<TimerBridge>> timers;
};

} // namespace X11
} // namespace VSTGUI
