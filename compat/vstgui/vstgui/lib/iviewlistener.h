// Observers of a single view.
#pragma once

#include "vstguifwd.h"

namespace VSTGUI
{

// Every method is pure, so an implementer must define all seven. ViewListenerAdapter supplies
// empty ones.
class IViewListener
{
public:
    virtual ~IViewListener() noexcept = default;
    virtual void viewSizeChanged(CView* view, const CRect& oldSize) = 0;
    virtual void viewAttached(CView* view) = 0;
    virtual void viewRemoved(CView* view) = 0;
    virtual void viewLostFocus(CView* view) = 0;
    virtual void viewTookFocus(CView* view) = 0;
    virtual void viewWillDelete(CView* view) = 0;
    virtual void viewOnMouseEnabled(CView* view, bool state) = 0;
};

// Empty bodies let a listener override only the notifications it needs.
class ViewListenerAdapter : public IViewListener
{
public:
    void viewSizeChanged(CView*, const CRect&) override {}
    void viewAttached(CView*) override {}
    void viewRemoved(CView*) override {}
    void viewLostFocus(CView*) override {}
    void viewTookFocus(CView*) override {}
    void viewWillDelete(CView*) override {}
    void viewOnMouseEnabled(CView*, bool) override {}
};

/** sees every event a view is given, before the view itself */
class IViewEventListener
{
public:
    // The view is passed along with the event, so one listener can watch several views.
    virtual ~IViewEventListener() noexcept = default;
    virtual void viewOnEvent(CView* view, Event& event) = 0;
};

// Does nothing with the event, so a subclass may override viewOnEvent only where needed.
class ViewEventListenerAdapter : public IViewEventListener
{
public:
    void viewOnEvent(CView*, Event&) override {}
};

} // namespace VSTGUI
