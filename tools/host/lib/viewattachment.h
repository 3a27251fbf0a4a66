// The steps every host of this library takes with a plug-in's view, whatever
// its windows: the checks before opening, attaching with the frame given
// first, the size settled on, and detaching again.
#pragma once

#include <string>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace FenrowHost
{

// Fills error when the view cannot open on this platform type.
inline bool canOpenView(Steinberg::IPlugView* view, Steinberg::FIDString platformType,
                        std::string& error)
{
    if (view == nullptr)
    {
        error = "no view";
        return false;
    }
    if (view->isPlatformTypeSupported(platformType) != Steinberg::kResultTrue)
    {
        error = std::string("the view does not support ") + platformType;
        return false;
    }
    return true;
}

// The size the view asks for, 400x300 when it names none.
inline Steinberg::ViewRect requestedViewSize(Steinberg::IPlugView* view)
{
    Steinberg::ViewRect size;
    if (view->getSize(&size) != Steinberg::kResultTrue)
        size = Steinberg::ViewRect(0, 0, 400, 300);
    return size;
}

// Gives the view its frame and a reference, then attaches it to parent;
// all undone when it refuses.
inline bool attachView(Steinberg::IPlugView* view, Steinberg::IPlugFrame* frame, void* parent,
                       Steinberg::FIDString platformType, std::string& error)
{
    view->addRef();
    view->setFrame(frame);
    if (view->attached(parent, platformType) == Steinberg::kResultTrue)
        return true;
    view->setFrame(nullptr);
    view->release();
    error = "the view refused to attach";
    return false;
}

// True with the new size when the view settled on another one than size
// while attaching.
inline bool viewSizeChanged(Steinberg::IPlugView* view, const Steinberg::ViewRect& size,
                            Steinberg::ViewRect& newSize)
{
    return view->getSize(&newSize) == Steinberg::kResultTrue &&
           (newSize.getWidth() != size.getWidth() || newSize.getHeight() != size.getHeight());
}

// After the host granted a resize request: onSize, unless the view has
// taken the size already.
inline void confirmViewSize(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize)
{
    Steinberg::ViewRect current;
    if (view->getSize(&current) != Steinberg::kResultTrue ||
        current.getWidth() != newSize->getWidth() || current.getHeight() != newSize->getHeight())
        view->onSize(newSize);
}

// Asks the view to scale its content (IPlugViewContentScaleSupport).
inline bool setViewContentScale(Steinberg::IPlugView* view, float factor)
{
    if (view == nullptr)
        return false;
    Steinberg::FUnknownPtr<Steinberg::IPlugViewContentScaleSupport> scaling(view);
    return scaling && scaling->setContentScaleFactor(factor) == Steinberg::kResultTrue;
}

// removed, setFrame(nullptr) and the host's reference dropped.
inline void detachView(Steinberg::IPlugView* view)
{
    view->removed();
    view->setFrame(nullptr);
    view->release();
}

} // namespace FenrowHost
