// The host's own run loop for plug-in editors on Linux: plug-ins register
// file-descriptor handlers and timers through Steinberg::Linux::IRunLoop,
// which they query from the host's IPlugFrame. Everything runs on the thread
// that calls iterate()/runFor(); other threads hand work over with post().
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"

namespace FenrowHost
{

class RunLoop : public Steinberg::Linux::IRunLoop
{
public:
    using Clock = std::chrono::steady_clock;

    // A new run loop with one reference, owned by the caller.
    static RunLoop* create() { return new RunLoop; }

    // Some hosts never call the handlers of registered file descriptors; a
    // plug-in must then stay usable through its timers alone.
    void setSignalFileDescriptors(bool signal) { signalFds = signal; }
    bool signalsFileDescriptors() const { return signalFds; }

    // Waits at most maxWait for a readable descriptor or a due timer and runs
    // what is ready. Returns after one round.
    void iterate(std::chrono::milliseconds maxWait);
    void runFor(std::chrono::milliseconds duration);
    // Runs until done() answers true (checked after every round) or the
    // timeout passes; answers done()'s last answer.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // The host's own descriptors (its X connection), always watched.
    void watch(int fd, std::function<void()> onReadable);
    void unwatch(int fd);

    // Runs fn on the run loop's thread at its next round; callable from any
    // thread.
    void post(std::function<void()> fn);

    size_t eventHandlerCount() const { return eventHandlers.size(); }
    size_t timerCount() const { return timers.size(); }

    // IRunLoop
    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API
    registerTimer(Steinberg::Linux::ITimerHandler* handler,
                  Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    RunLoop();
    virtual ~RunLoop();

    struct EventEntry
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
        uint64_t id;
    };
    struct TimerEntry
    {
        Steinberg::Linux::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
        uint64_t id;
    };
    struct Watch
    {
        int fd;
        std::function<void()> onReadable;
        uint64_t id;
    };

    bool eventEntryAlive(uint64_t id) const;
    bool timerAlive(uint64_t id) const;
    void runDueTimers();
    void runPosted();
    std::chrono::milliseconds timeToNextTimer(std::chrono::milliseconds cap) const;

    std::atomic<Steinberg::uint32> refCount{1};
    bool signalFds = true;
    uint64_t nextId = 1;
    std::vector<EventEntry> eventHandlers;
    std::vector<TimerEntry> timers;
    std::vector<Watch> watches;

    int wakeFd = -1; // eventfd that post() signals
    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
};

} // namespace FenrowHost
