// Knobs: CKnobBase (value editing by mouse, wheel and keys in the frame's
// knob mode) and CAnimKnob (draws the background frame matching the value).
#pragma once

#include "../cbitmap.h"
#include "../ccolor.h"
#include "ccontrol.h"

namespace VSTGUI
{

// Both constructors and the destructor are protected, so CKnobBase is only created as part of a
// subclass; the protected CMouseWheelEditingSupport base is not reachable as a base from outside
// code.
class CKnobBase : public CControl, protected CMouseWheelEditingSupport
{
public:
    // Both conversions are virtual, so a subclass may replace how a value and a point are related.
    virtual void valueToPoint(CPoint& point) const;
    virtual float valueFromPoint(CPoint& point) const;

    virtual void setStartAngle(float val);
    virtual float getStartAngle() const { return startAngle; }
    virtual void setRangeAngle(float val);
    virtual float getRangeAngle() const { return rangeAngle; }

    // The zoom factor is stored as given, with no range check.
    virtual void setZoomFactor(float val) { zoomFactor = val; }
    virtual float getZoomFactor() const { return zoomFactor; }

    virtual CCoord getInsetValue() const { return inset; }
    virtual void setInsetValue(CCoord val) { inset = val; }

    // overrides
    void onMouseWheelEvent(MouseWheelEvent& event) override;
    void onKeyboardEvent(KeyboardEvent& event) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    bool sizeToFit() override;
    void setMin(float val) override;
    void setMax(float val) override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;

    CLASS_METHODS_VIRTUAL(CKnobBase, CControl)
protected:
    CKnobBase(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background);
    CKnobBase(const CKnobBase& knob);
    // A protected destructor keeps outside code from deleting a knob directly or creating one as a
    // local variable.
    ~CKnobBase() noexcept override = default;
    void compute();

    float startAngle;
    float rangeAngle;
    float zoomFactor;
    CCoord inset;

private:
    // Per-drag data kept in one private struct; its float and integer members start at zero and
    // active starts false.
    struct MouseEditingState
    {
        CPoint firstPoint;
        CPoint lastPoint;
        float startValue{0.f};
        float entryValue{0.f};
        float range{0.f};
        float coef{0.f};
        CButtonState oldButton;
        int32_t modeLinear{0};
        bool active{false};
    };
    MouseEditingState mouseState;
    // These three start at zero and are private, so only CKnobBase's own methods can change them.
    float halfAngle{0.f};
    float aCoef{0.f};
    float bCoef{0.f};
};

// MultiFrameBitmapView takes CAnimKnob itself as its template argument, and IMultiBitmapControl is
// a base only when VSTGUI_ENABLE_DEPRECATED_METHODS is set.
class CAnimKnob : public CKnobBase,
                  public MultiFrameBitmapView<CAnimKnob>
#if VSTGUI_ENABLE_DEPRECATED_METHODS
    ,
                  public IMultiBitmapControl
#endif
{
public:
    CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background);
    CAnimKnob(const CAnimKnob& knob);
#if VSTGUI_ENABLE_DEPRECATED_METHODS
    CAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, int32_t subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
    void setHeightOfOneImage(const CCoord& height) override;
    void setNumSubPixmaps(int32_t numSubPixmaps) override
    {
        IMultiBitmapControl::setNumSubPixmaps(numSubPixmaps);
        // Marks the knob for redrawing after the frame count changes.
        invalid();
    }
#endif

    void setInverseBitmap(bool val)
    {
        bInverseBitmap = val;
    }
    bool getInverseBitmap() const
    {
        return bInverseBitmap;
    }

    /** the frame index the current value shows */
    int32_t getFrameIndex() const;

    // overrides
    void draw(CDrawContext* pContext) override;
    bool sizeToFit() override;
    void setBackground(CBitmap* background) override;

    CLASS_METHODS(CAnimKnob, CKnobBase)
protected:
    // The same protected-destructor rule as in CKnobBase applies here.
    ~CAnimKnob() noexcept override = default;
    bool bInverseBitmap{false};
};

} // namespace VSTGUI
