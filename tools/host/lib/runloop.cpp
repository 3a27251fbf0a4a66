/*
 * A single-threaded poll loop that serves plug-in event handlers and timers through IRunLoop, host
 * file-descriptor watches, and functions posted from other threads. Each iterate() builds a fresh
 * pollfd list, waits until the next timer or maxWait, dispatches readable descriptors, then runs
 * posted work, then due timers. Entries carry ids from nextId, and callbacks are found again by
 * id, so a callback that registers or unregisters entries cannot leave the loop holding a stale
 * one. Registration takes a reference on the handler, unregistering or destroying the loop gives
 * it back, and the loop itself is reference counted.
 */
#include "runloop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace FenrowHost
{

using namespace Steinberg;

// Non-blocking, so reading the wake counter never stalls; if eventfd fails wakeFd is negative,
// which the destructor checks.
RunLoop::RunLoop() : wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

RunLoop::~RunLoop()
{
    // A plug-in that forgot to unregister still gets its references back.
    for (auto& e : eventHandlers)
        e.handler->release();
    for (auto& t : timers)
        t.handler->release();
    if (wakeFd >= 0)
        close(wakeFd);
}

tresult PLUGIN_API RunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                 Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    // Registering the same handler twice makes two entries, each holding its own reference.
    handler->addRef();
    eventHandlers.push_back({handler, fd, nextId++});
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    if (handler == nullptr)
        return kInvalidArgument;
    bool found = false;
    // Removes every entry of the handler, releasing one reference per entry; kResultFalse when
    // there was none.
    for (auto it = eventHandlers.begin(); it != eventHandlers.end();)
    {
        if (it->handler == handler)
        {
            it->handler->release();
            it = eventHandlers.erase(it);
            found = true;
        }
        else
            ++it;
    }
    return found ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API RunLoop::registerTimer(Linux::ITimerHandler* handler,
                                          Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;
    handler->addRef();
    // A zero interval would spin; one millisecond is the finest we honour.
    const auto interval =
        std::chrono::milliseconds(std::max<Linux::TimerInterval>(milliseconds, 1));
    // The first firing comes one interval after registering: a request of 0 fires first after 1
    // ms.
    timers.push_back({handler, interval, Clock::now() + interval, nextId++});
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    if (handler == nullptr)
        return kInvalidArgument;
    bool found = false;
    for (auto it = timers.begin(); it != timers.end();)
    {
        if (it->handler == handler)
        {
            it->handler->release();
            it = timers.erase(it);
            found = true;
        }
        else
            ++it;
    }
    return found ? kResultTrue : kResultFalse;
}

void RunLoop::watch(int fd, std::function<void()> onReadable)
{
    // One watch per descriptor: watching an fd again replaces its callback.
    unwatch(fd);
    watches.push_back({fd, std::move(onReadable), nextId++});
}

void RunLoop::unwatch(int fd)
{
    watches.erase(
        std::remove_if(watches.begin(), watches.end(), [fd](const Watch& w) { return w.fd == fd; }),
        watches.end());
}

// Callable from any thread; the mutex guards only the queue, and the eventfd write makes the
// loop's poll return.
void RunLoop::post(std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock(postedMutex);
        posted.push_back(std::move(fn));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wakeFd, &one, sizeof(one));
}

bool RunLoop::eventEntryAlive(uint64_t id) const
{
    return std::any_of(eventHandlers.begin(), eventHandlers.end(),
                       [id](const EventEntry& e) { return e.id == id; });
}

bool RunLoop::timerAlive(uint64_t id) const
{
    return std::any_of(timers.begin(), timers.end(),
                       [id](const TimerEntry& t) { return t.id == id; });
}

// Example: cap 100 ms and a timer due in 2.3 ms give 3 ms; an overdue timer gives 0, so poll
// returns at once.
std::chrono::milliseconds RunLoop::timeToNextTimer(std::chrono::milliseconds cap) const
{
    const auto now = Clock::now();
    auto wait = std::chrono::duration_cast<Clock::duration>(cap);
    for (const auto& t : timers)
        wait = std::min(wait, std::max(Clock::duration::zero(), t.due - now));
    // Round up so a timer is never polled for just before it is due.
    return std::chrono::ceil<std::chrono::milliseconds>(wait);
}

void RunLoop::runDueTimers()
{
    // Handlers may register and unregister from inside their callbacks, so
    // work from a snapshot and check each entry is still there.
    const auto now = Clock::now();
    std::vector<uint64_t> due;
    for (auto& t : timers)
    {
        if (t.due <= now)
        {
            due.push_back(t.id);
            // Each pass fires a timer at most once, and its next due time never falls behind now:
            // interval 10, due 100, run at 105 gives 110.
            t.due = std::max(t.due + t.interval, now);
        }
    }
    for (const auto id : due)
    {
        auto it = std::find_if(timers.begin(), timers.end(),
                               [id](const TimerEntry& t) { return t.id == id; });
        if (it == timers.end())
            continue;
        Linux::ITimerHandler* handler = it->handler;
        // The extra reference keeps the handler alive if onTimer unregisters itself, which drops
        // the loop's reference.
        handler->addRef();
        handler->onTimer();
        handler->release();
    }
}

void RunLoop::runPosted()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(postedMutex);
        // Swapping out the queue lets the functions run without the lock, and anything they post
        // waits for the next iteration.
        work.swap(posted);
    }
    for (auto& fn : work)
        fn();
}

void RunLoop::iterate(std::chrono::milliseconds maxWait)
{
    struct Source
    {
        bool plugIn;
        uint64_t id;
    };
    std::vector<pollfd> fds;
    std::vector<Source> sources;
    // The wake descriptor always sits at index 0, so a post() interrupts any wait.
    fds.push_back({wakeFd, POLLIN, 0});
    sources.push_back({false, 0});
    for (const auto& w : watches)
    {
        fds.push_back({w.fd, POLLIN, 0});
        sources.push_back({false, w.id});
    }
    // Plug-in descriptors are polled only while signalFds is set.
    if (signalFds)
    {
        for (const auto& e : eventHandlers)
        {
            fds.push_back({e.fd, POLLIN, 0});
            sources.push_back({true, e.id});
        }
    }

    const auto wait = timeToNextTimer(maxWait);
    // A failed poll dispatches no descriptor; posted work and timers still run below.
    int ready = poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR)
        ready = 0;

    if (ready > 0)
    {
        if (fds[0].revents & POLLIN)
        {
            uint64_t count = 0;
            // Reading resets the eventfd counter to zero, so the descriptor stops being readable
            // until the next post.
            [[maybe_unused]] const auto got = read(wakeFd, &count, sizeof(count));
        }
        for (size_t i = 1; i < fds.size(); ++i)
        {
            // Hang-up and error count too, so a handler sees its descriptor closing.
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const auto id = sources[i].id;
            if (sources[i].plugIn)
            {
                // An earlier callback in this pass may have unregistered this entry.
                if (!eventEntryAlive(id))
                    continue;
                auto it = std::find_if(eventHandlers.begin(), eventHandlers.end(),
                                       [id](const EventEntry& e) { return e.id == id; });
                Linux::IEventHandler* handler = it->handler;
                const int fd = it->fd;
                handler->addRef();
                handler->onFDIsSet(fd);
                handler->release();
            }
            else
            {
                auto it = std::find_if(watches.begin(), watches.end(),
                                       [id](const Watch& w) { return w.id == id; });
                if (it == watches.end())
                    continue;
                // Copied so the call still runs if the callback unwatches itself and erases the
                // entry.
                auto fn = it->onReadable; // the callback may unwatch itself
                fn();
            }
        }
    }
    runPosted();
    runDueTimers();
}

void RunLoop::runFor(std::chrono::milliseconds duration)
{
    const auto end = Clock::now() + duration;
    // Each wait is capped at the time left, rounded up, so the loop ends at the deadline rather
    // than after a full poll timeout.
    for (auto now = Clock::now(); now < end; now = Clock::now())
        iterate(std::chrono::ceil<std::chrono::milliseconds>(end - now));
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (!done())
    {
        const auto now = Clock::now();
        if (now >= end)
            return done();
        // Waits at most 10 ms at a time so done() is checked often; at the deadline done() is
        // asked one last time.
        iterate(std::min(std::chrono::ceil<std::chrono::milliseconds>(end - now),
                         std::chrono::milliseconds(10)));
    }
    return true;
}

tresult PLUGIN_API RunLoop::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // Only IRunLoop and FUnknown are answered; each success adds a reference the caller must
    // release.
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        addRef();
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API RunLoop::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API RunLoop::release()
{
    // The loop deletes itself when the count reaches zero, so it must have been created with new.
    const uint32 count = --refCount;
    if (count == 0)
        delete this;
    return count;
}

} // namespace FenrowHost
