// CControl: a view with a value in a range, a tag and a listener that learns
// of value changes and edit gestures.
#pragma once

#include "../cbitmap.h"
#include "../cview.h"
#include "../ifocusdrawing.h"
#include "../iviewlistener.h"
#include "icontrollistener.h"
#include <functional>
#include <vector>

namespace VSTGUI
{

class CControl : public CView, public IFocusDrawing
{
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* pBackground = nullptr);
    CControl(const CControl& c);

    //-- value
    /** stores val clamped to min..max */
    virtual void setValue(float val);
    virtual float getValue() const { return value; }
    /** clamps val to 0..1 and sets min + val * range through setValue */
    virtual void setValueNormalized(float val);
    virtual float getValueNormalized() const;

    virtual void setMin(float val) { vmin = val; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float val) { vmax = val; }
    virtual float getMax() const { return vmax; }
    float getRange() const { return getMax() - getMin(); }

    virtual void setOldValue(float val) { oldValue = val; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float val) { defaultValue = val; }
    virtual float getDefaultValue() const { return defaultValue; }

    virtual void bounceValue();

    virtual void setTag(int32_t val);
    virtual int32_t getTag() const { return tag; }

    //-- edit gestures: nested pairs are counted, the listener sees the outermost
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }

    virtual void setListener(IControlListener* l) { listener = l; }
    IControlListener* getListener() const { return listener; }
    void registerControlListener(IControlListener* listener);
    void unregisterControlListener(IControlListener* listener);

    /** tells the listeners that the value changed */
    virtual void valueChanged();

    virtual void setWheelInc(float val) { wheelInc = val; }
    virtual float getWheelInc() const { return wheelInc; }

    // overrides
    bool isDirty() const override;
    void setDirty(bool val = true) override;
    void draw(CDrawContext* pContext) override = 0;
    bool drawFocusOnTop() override { return false; }
    bool getFocusPath(CGraphicsPath& outPath) override;

    /** the modifier that makes mouse editing fine */
    static int32_t kZoomModifier;
    /** the modifier of a click that resets a control to its default */
    static int32_t kDefaultValueModifier;
    /** decides whether a press resets the control to its default value */
    using CheckDefaultValueEventFuncT = std::function<bool(CControl*, MouseDownEvent&)>;
    using CheckDefaultValueFuncT = std::function<bool(CControl*, CButtonState)>;
    /** decides whether a press resets the control to its default value. It
     *  runs from a view event listener before the control's own mouse
     *  handlers; a press it answers true for sets the default (when the value
     *  differs) in one edit gesture and is consumed. By default a left click
     *  with exactly kDefaultValueModifier held (checkDefaultValueOnModifierClick). */
    static CheckDefaultValueEventFuncT CheckDefaultValueEventFunc;
    /** a left click with exactly kDefaultValueModifier held */
    static bool checkDefaultValueOnModifierClick(CControl* control, MouseDownEvent& event);

    CLASS_METHODS_VIRTUAL(CControl, CView)
protected:
    ~CControl() noexcept override;

    IControlListener* listener;
    int32_t tag;
    float value{0.f};

private:
    struct DefaultValueHandler : ViewEventListenerAdapter
    {
        void viewOnEvent(CView* view, Event& event) override;
    };

    std::vector<IControlListener*> subListeners;
    DefaultValueHandler defaultValueHandler;
    float oldValue{1.f};
    float defaultValue{0.5f};
    float vmin{0.f};
    float vmax{1.f};
    float wheelInc{0.1f};
    int32_t editing{0};
};

/** Helper for controls whose wheel edits the value. */
class CMouseWheelEditingSupport
{
protected:
    /** opens an edit gesture for wheel steps and closes it after a pause */
    void onMouseWheelEditing(CControl* control);
};

/** Frame layout of a control's background bitmap, the older way. */
class IMultiBitmapControl
{
public:
    virtual ~IMultiBitmapControl() noexcept = default;
    virtual void setHeightOfOneImage(const CCoord& height) { heightOfOneImage = height; }
    virtual CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    virtual void setNumSubPixmaps(int32_t numSubPixmaps) { subPixmaps = numSubPixmaps; }
    virtual int32_t getNumSubPixmaps() const { return subPixmaps; }
    /** one frame is as high as the view */
    void autoComputeHeightOfOneImage();

protected:
    IMultiBitmapControl() = default;
    CCoord heightOfOneImage{0.};
    int32_t subPixmaps{0};
};

/** Helper of views drawing one frame of a multi-frame background. */
template <typename T> class MultiFrameBitmapView
{
public:
    /** the background as multi-frame bitmap, or null */
    CMultiFrameBitmap* getMultiFrameBitmap() const
    {
        return dynamic_cast<CMultiFrameBitmap*>(static_cast<const T*>(this)->getDrawBackground());
    }
    /** the number of frames of the background, 0 without one */
    uint16_t getNumFrames() const
    {
        auto bitmap = getMultiFrameBitmap();
        return bitmap ? bitmap->getNumFrames() : 0;
    }
};

} // namespace VSTGUI
