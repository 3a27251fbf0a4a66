// CViewContainer: a view holding child views, drawn over its background and
// given the mouse events that fall on them.
#pragma once

#include "ccolor.h"
#include "cdrawdefs.h"
#include "cgraphicstransform.h"
#include "cview.h"
#include <list>

namespace VSTGUI
{

class CViewContainer : public CView
{
public:
    using ViewList = std::list<SharedPointer<CView>>;

    struct GetViewOptions
    {
        enum
        {
            kNone = 0,
            kMouseEnabled = 1 << 0,
            kDeep = 1 << 1,
            kIncludeViewContainer = 1 << 2,
            kIncludeInvisible = 1 << 3
        };
        GetViewOptions() : flags(kNone) {}
        GetViewOptions& mouseEnabled(bool state = true) { return set(kMouseEnabled, state); }
        GetViewOptions& deep(bool state = true) { return set(kDeep, state); }
        GetViewOptions& includeViewContainer(bool state = true)
        {
            return set(kIncludeViewContainer, state);
        }
        GetViewOptions& includeInvisible(bool state = true)
        {
            return set(kIncludeInvisible, state);
        }
        bool getMouseEnabled() const { return (flags & kMouseEnabled) != 0; }
        bool getDeep() const { return (flags & kDeep) != 0; }
        bool getIncludeViewContainer() const { return (flags & kIncludeViewContainer) != 0; }
        bool getIncludeInvisible() const { return (flags & kIncludeInvisible) != 0; }

    private:
        GetViewOptions& set(int32_t flag, bool state)
        {
            flags = state ? (flags | flag) : (flags & ~flag);
            return *this;
        }
        int32_t flags;
    };

    explicit CViewContainer(const CRect& size);
    /** copies the container's own state and a copy of every child */
    CViewContainer(const CViewContainer& viewContainer);

    /** takes over the caller's reference of pView */
    virtual bool addView(CView* pView, CView* pBefore = nullptr);
    virtual bool removeView(CView* pView, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    virtual bool changeViewZOrder(CView* view, uint32_t newIndex);
    virtual bool isChild(CView* pView, bool deep = false) const;
    bool hasChildren() const { return !children.empty(); }
    uint32_t getNbViews() const { return static_cast<uint32_t>(children.size()); }
    CView* getView(uint32_t index) const;
    /** the topmost child at where (in this container's own coordinates) */
    virtual CView* getViewAt(const CPoint& where,
                             const GetViewOptions& options = GetViewOptions()) const;
    const ViewList& getChildren() const { return children; }

    template <class ViewClass, class ContainerClass>
    uint32_t getChildViewsOfType(ContainerClass& result, bool deep = false) const
    {
        for (const auto& child : children)
        {
            if (auto vObj = child.template cast<ViewClass>())
                result.push_back(vObj);
            if (deep)
            {
                if (auto container = child->asViewContainer())
                    container->template getChildViewsOfType<ViewClass>(result, deep);
            }
        }
        return static_cast<uint32_t>(result.size());
    }

    virtual void setBackgroundColor(const CColor& color);
    virtual CColor getBackgroundColor() const { return backgroundColor; }
    virtual void setBackgroundOffset(const CPoint& p) { backgroundOffset = p; }
    virtual const CPoint& getBackgroundOffset() const { return backgroundOffset; }
    void setBackgroundColorDrawStyle(CDrawStyle style);
    CDrawStyle getBackgroundColorDrawStyle() const { return backgroundColorDrawStyle; }
    /** draws the background colour and bitmap into updateRect (own coordinates) */
    virtual void drawBackgroundRect(CDrawContext* pContext, const CRect& updateRect);

    /** transformation from the children's coordinates to this container's */
    void setTransform(const CGraphicsTransform& t);
    const CGraphicsTransform& getTransform() const { return transform; }

    // overrides
    void draw(CDrawContext* pContext) override;
    void drawRect(CDrawContext* pContext, const CRect& updateRect) override;
    void setDirty(bool val = true) override;
    bool isDirty() const override;
    /** rect is in the children's coordinates */
    void invalidRect(const CRect& rect) override;
    /** the container's whole area */
    void invalid() override;
    void onMouseDownEvent(MouseDownEvent& event) override;
    void onMouseMoveEvent(MouseMoveEvent& event) override;
    void onMouseUpEvent(MouseUpEvent& event) override;
    void onMouseCancelEvent(MouseCancelEvent& event) override;
    void onMouseWheelEvent(MouseWheelEvent& event) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    CPoint& frameToLocal(CPoint& point) const override;
    CPoint& localToFrame(CPoint& point) const override;
    CViewContainer* asViewContainer() override { return this; }
    const CViewContainer* asViewContainer() const override { return this; }
    CLASS_METHODS(CViewContainer, CView)

    /** the child that took the last press and gets its moves and release */
    CView* getMouseDownView() const { return mouseDownView; }

protected:
    ~CViewContainer() noexcept override;
    void beforeDelete() override;

    /** parent coordinates to the children's coordinates */
    CPoint toChildCoordinates(const CPoint& where) const;
    /** the children's coordinates to parent coordinates */
    CRect fromChildCoordinates(const CRect& r) const;

    ViewList children;
    CView* mouseDownView{nullptr};
    CColor backgroundColor{kBlackCColor};
    CPoint backgroundOffset;
    CDrawStyle backgroundColorDrawStyle{kDrawFilledAndStroked};
    CGraphicsTransform transform;
};

} // namespace VSTGUI
