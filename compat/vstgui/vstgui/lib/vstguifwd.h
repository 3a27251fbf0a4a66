// Forward declarations and small enumerations shared across the library.
#pragma once

#include "vstguibase.h"
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
using HINSTANCE = struct HINSTANCE__*;
#endif

namespace VSTGUI
{

// Values count up from 0 in declaration order, so kMouseEventNotImplemented is 0 and
// kMouseMoveEventHandledButDontNeedMoreEvents is 4.
enum CMouseEventResult
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
    kMouseMoveEventHandledButDontNeedMoreEvents
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText
};

// kCursorDefault is 0 and each later value is one above the previous one, up to kCursorCrosshair
// at 11.
enum CCursorType
{
    kCursorDefault = 0,
    kCursorWait,
    kCursorHSize,
    kCursorVSize,
    kCursorSizeAll,
    kCursorNESWSize,
    kCursorNWSESize,
    kCursorCopy,
    kCursorNotAllowed,
    kCursorHand,
    kCursorIBeam,
    kCursorCrosshair
};

enum CKnobMode
{
    kCircularMode = 0,
    kRelativCircularMode,
    kLinearMode
};

// Each face value is a single bit, so faces combine with |. Bit 0 is left unused: kBoldFace |
// kItalicFace is 2 | 4 = 6, and kNormalFace (0) means no bit is set.
enum CTxtFace
{
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
    kStrikethroughFace = 1 << 4
};

// The enumerators before kDefaultNative count up from 0, from kHWND at 0 to kX11EmbedWindowID at
// 6. kDefaultNative is pinned to -1 so it cannot collide with them, and the int32_t base fixes the
// value's size.
enum class PlatformType : int32_t
{
    kHWND,
    kWindowRef,
    kNSWindow,
    kNSView,
    kUIView,
    kHIView,
    kX11EmbedWindowID,
    kDefaultNative = -1
};

#if defined(_WIN32)
using PlatformInstanceHandle = HINSTANCE;
#else
using PlatformInstanceHandle = void*;
#endif

// These forward declarations let headers name the types by pointer or reference without including
// their definitions.
struct CColor;
struct CPoint;
struct CRect;
struct CButtonState;
struct CGraphicsTransform;
struct CMultiFrameBitmapDescription;
struct Event;
struct KeyboardEvent;
struct MouseEvent;
struct MouseDownEvent;
struct MouseMoveEvent;
struct MouseUpEvent;
struct MouseCancelEvent;
struct MouseWheelEvent;

class CBaseObject;
class CView;
class CViewContainer;
class CFrame;
class CControl;
class CKnobBase;
class CAnimKnob;
class CParamDisplay;
class CTextLabel;
class CDrawContext;
class CBitmap;
class CMultiFrameBitmap;
class CFontDesc;
class CGraphicsPath;
class CResourceDescription;
class COptionMenu;
class CMenuItem;
class CCommandMenuItem;
class UTF8String;
class VSTGUIEditorInterface;

class IControlListener;
class IMouseObserver;
class IKeyboardHook;
class IFocusDrawing;
class ICommandMenuItemTarget;
class IPlatformBitmap;
class IPlatformFactory;
class IPlatformWindow;
class IPlatformWindowListener;
class IDrawDevice;
class LinuxFactory;
class MacFactory;
class Win32Factory;

using CFontRef = CFontDesc*;
using PlatformBitmapPtr = SharedPointer<IPlatformBitmap>;
using PlatformWindowPtr = SharedPointer<IPlatformWindow>;

// SPtr is only a shorter spelling, so SPtr<CView> and SharedPointer<CView> are the same type.
template <typename T> using SPtr = SharedPointer<T>;

} // namespace VSTGUI
