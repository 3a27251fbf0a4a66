// What a Linux editor window needs from its host: a run loop that watches
// file descriptors and runs timers on the user-interface thread. Plug-in
// bindings adapt the host's loop (a VST3 host's Steinberg::Linux::IRunLoop)
// to this and pass it in an X11::FrameConfig when they open the frame.
#pragma once

#include "../cframe.h"
#include "../vstguibase.h"

#include <cstdint>

namespace VSTGUI
{
namespace X11
{

class IEventHandler
{
public:
    virtual void onEvent() = 0;

protected:
    ~IEventHandler() noexcept = default;
};

class ITimerHandler
{
public:
    virtual void onTimer() = 0;

protected:
    ~ITimerHandler() noexcept = default;
};

class IRunLoop : public virtual IReference
{
public:
    virtual bool registerEventHandler(int fd, IEventHandler* handler) = 0;
    virtual bool unregisterEventHandler(IEventHandler* handler) = 0;

    virtual bool registerTimer(uint64_t interval, ITimerHandler* handler) = 0;
    virtual bool unregisterTimer(ITimerHandler* handler) = 0;
};

class FrameConfig : public IPlatformFrameConfig
{
public:
    SharedPointer<IRunLoop> runLoop;
};

class IX11Frame
{
public:
    virtual uint32_t getX11WindowID() const = 0;

protected:
    ~IX11Frame() noexcept = default;
};

} // namespace X11
} // namespace VSTGUI
