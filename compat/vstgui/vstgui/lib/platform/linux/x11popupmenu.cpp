/*
 * Draws and drives a cascading popup menu made of one override-redirect window per open level,
 * each a child of the screen's root. The levels are kept in a vector with the root menu first. The
 * constructor opens the first level and grabs the pointer and keyboard. From then on the owner
 * passes each X event to handleEvent, which turns exposure, motion, button and key events into hit
 * tests, highlight changes and activate calls. Opening a submenu pushes a level and going back
 * pops levels. finish removes every window, ungrabs, and passes the callback the path of
 * highlighted indices. Each Level points into rootItems, so rootItems must stay unchanged while
 * the menu is open.
 */
#include "x11popupmenu.h"

#include <cairo-xcb.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "vstgui/lib/cfont.h"
#include "vstgui/lib/platform/cairo/cairodrawdevice.h"

namespace VSTGUI
{
namespace X11
{

namespace
{

// Sizes in pixels: a one-pixel frame, a left column for the check mark (titles start after it), a
// right column for the submenu arrow, and a margin. measureWidth adds all of them to the widest
// title.
constexpr int kBorder = 1;
constexpr int kCheckColumn = 22;
constexpr int kArrowColumn = 18;
constexpr int kTextMargin = 8;
constexpr double kFontSize = 13.;
// The library's own font cache serves the menu too.
cairo_font_face_t* menuFontFace()
{
    static const CFontDesc font("sans-serif", kFontSize);
    return Cairo::fontFaceFor(font);
}

struct Colour
{
    double r, g, b;
};
constexpr Colour kBackground{0.96, 0.96, 0.96};
constexpr Colour kFrameColour{0.45, 0.45, 0.45};
constexpr Colour kText{0.08, 0.08, 0.08};
constexpr Colour kDisabledText{0.6, 0.6, 0.6};
constexpr Colour kHighlight{0.20, 0.42, 0.80};
constexpr Colour kHighlightText{1., 1., 1.};
constexpr Colour kSeparator{0.75, 0.75, 0.75};

void setColour(cairo_t* cr, const Colour& c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// Finds the visual type record for id by walking every depth the screen allows and every visual of
// each depth; cairo_xcb_surface_create needs the record, not just the id. It returns null when no
// depth lists the id.
xcb_visualtype_t* findVisual(xcb_screen_t* screen, xcb_visualid_t id)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths))
    {
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id)
                return v.data;
    }
    return nullptr;
}

// Separators and disabled items can never be highlighted or chosen; setHighlight, moveHighlight
// and activate all apply this test.
bool selectable(const PopupItem& item)
{
    return !item.separator && item.enabled;
}

// X keysym values, compared with what keyMap.keysym returns for a key press; Return, keypad Enter
// and Space all choose the highlighted item.
constexpr uint32_t kKeyUp = 0xff52;
constexpr uint32_t kKeyDown = 0xff54;
constexpr uint32_t kKeyLeft = 0xff51;
constexpr uint32_t kKeyRight = 0xff53;
constexpr uint32_t kKeyReturn = 0xff0d;
constexpr uint32_t kKeyEnter = 0xff8d;
constexpr uint32_t kKeySpace = 0x20;
constexpr uint32_t kKeyEscape = 0xff1b;

} // namespace

// Order matters here: grab uses levels.front(), so the first level must exist before grab is
// called. The opening position is kept so that a release without motion can be ignored.
PopupMenu::PopupMenu(xcb_connection_t* connection, xcb_screen_t* screen,
                     std::vector<PopupItem> items, int rootX, int rootY, Callback callback)
    : connection(connection), screen(screen), rootItems(std::move(items)),
      callback(std::move(callback)), openX(rootX), openY(rootY)
{
    keyMap.load(connection);
    openLevel(rootItems, rootX, rootY);
    grab();
}

// Clearing the callback first means that destroying an open menu closes its windows and releases
// the grabs without reporting anything to the owner.
PopupMenu::~PopupMenu()
{
    callback = nullptr;
    cancel();
}

// Closing without a choice reports an empty path. On a menu that has already finished nothing
// happens, so the callback runs at most once.
void PopupMenu::cancel()
{
    if (!open)
        return;
    finish({});
}

// Measures titles on a throwaway 1 by 1 image surface, since only font metrics are needed, and
// skips separators. The text area is at least 60 pixels wide. For example, a widest title
// advancing 87.4 pixels gives 87 + 22 + 18 + 8 + 2 = 137.
int PopupMenu::measureWidth(const std::vector<PopupItem>& items) const
{
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_font_face(cr, menuFontFace());
    cairo_set_font_size(cr, kFontSize);
    double widest = 60.;
    for (const auto& item : items)
    {
        if (item.separator)
            continue;
        cairo_text_extents_t extents;
        cairo_text_extents(cr, item.title.c_str(), &extents);
        widest = std::max(widest, extents.x_advance);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return static_cast<int>(widest + 0.5) + kCheckColumn + kArrowColumn + kTextMargin + 2 * kBorder;
}

// Works out a level's geometry, then creates, maps and draws its window at once. itemTops holds
// one entry per item plus a final bottom edge, so item k spans itemTops[k] to itemTops[k + 1]. For
// item, separator, item the entries are 1, 23, 32, 54 and the height is 55. An empty list still
// gets a height of 6.
void PopupMenu::openLevel(const std::vector<PopupItem>& items, int rootX, int rootY)
{
    Level level;
    level.items = &items;
    int top = kBorder;
    for (const auto& item : items)
    {
        level.itemTops.push_back(top);
        top += item.separator ? kSeparatorHeight : kItemHeight;
    }
    level.itemTops.push_back(top);
    level.width = measureWidth(items);
    level.height = std::max(top + kBorder, 2 * kBorder + 4);
    // Keep the menu on the screen.
    level.x = std::max(0, std::min(rootX, screen->width_in_pixels - level.width));
    // This is the same clamp as for x. A level 110 pixels wide asked for at 1900 on a 1920-pixel
    // screen moves to 1810; a level larger than the screen starts at 0.
    level.y = std::max(0, std::min(rootY, screen->height_in_pixels - level.height));

    level.window = xcb_generate_id(connection);
    // xcb expects the values in ascending order of their mask bits: background pixel,
    // override-redirect (the window manager neither places nor decorates the window), save-under,
    // then event mask.
    const uint32_t mask =
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_SAVE_UNDER | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {screen->white_pixel, 1, 1,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                   XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_LEAVE_WINDOW};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, level.window, screen->root,
                      static_cast<int16_t>(level.x), static_cast<int16_t>(level.y),
                      static_cast<uint16_t>(level.width), static_cast<uint16_t>(level.height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);
    // Without a matching visual the surface stays null; draw then skips this level and only the
    // white background pixel shows.
    if (auto* visual = findVisual(screen, screen->root_visual))
        level.surface =
            cairo_xcb_surface_create(connection, level.window, visual, level.width, level.height);
    xcb_map_window(connection, level.window);
    levels.push_back(level);
    // The level is drawn right away instead of waiting for the first Expose, and the flush sends
    // creation, mapping and drawing together.
    draw(levels.back());
    xcb_flush(connection);
}

// Pops levels until only levels 0 to level remain, destroying each surface before its window.
// closeLevelsAbove(0) leaves just the root menu; only finish removes the root.
void PopupMenu::closeLevelsAbove(size_t level)
{
    while (levels.size() > level + 1)
    {
        Level& last = levels.back();
        if (last.surface)
            cairo_surface_destroy(last.surface);
        xcb_destroy_window(connection, last.window);
        levels.pop_back();
    }
    xcb_flush(connection);
}

// Paints the whole surface in the frame colour, then fills the background inset by kBorder, which
// leaves a one-pixel frame. Each item is drawn at its itemTops entry: a separator is a one-pixel
// line halfway down its row; any other item gets an optional highlight bar, tick, title and
// submenu triangle.
void PopupMenu::draw(Level& level)
{
    if (level.surface == nullptr)
        return;
    cairo_t* cr = cairo_create(level.surface);
    setColour(cr, kFrameColour);
    cairo_paint(cr);
    setColour(cr, kBackground);
    cairo_rectangle(cr, kBorder, kBorder, level.width - 2 * kBorder, level.height - 2 * kBorder);
    cairo_fill(cr);
    cairo_set_font_face(cr, menuFontFace());
    cairo_set_font_size(cr, kFontSize);

    const auto& items = *level.items;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const double top = level.itemTops[i];
        const double inner = level.width - 2 * kBorder;
        if (item.separator)
        {
            setColour(cr, kSeparator);
            cairo_rectangle(cr, kBorder + 4, top + kSeparatorHeight / 2, inner - 8, 1);
            cairo_fill(cr);
            continue;
        }
        // The highlight bar shows only on enabled items, even if highlight points at a disabled
        // one.
        const bool lit = static_cast<int>(i) == level.highlight && item.enabled;
        if (lit)
        {
            setColour(cr, kHighlight);
            cairo_rectangle(cr, kBorder, top, inner, kItemHeight);
            cairo_fill(cr);
        }
        // Disabled text takes precedence over highlighted text, which takes precedence over plain
        // text.
        const Colour& ink = !item.enabled ? kDisabledText : lit ? kHighlightText : kText;
        setColour(cr, ink);
        if (item.checked)
        {
            // A tick drawn as a path: no font needs to have the glyph.
            cairo_set_line_width(cr, 2.);
            cairo_move_to(cr, kBorder + 6, top + 11);
            cairo_line_to(cr, kBorder + 10, top + 15);
            cairo_line_to(cr, kBorder + 16, top + 6);
            cairo_stroke(cr);
        }
        // Titles start after the check column, with the baseline 15.5 pixels below the top of the
        // 22-pixel row.
        cairo_move_to(cr, kBorder + kCheckColumn, top + 15.5);
        cairo_show_text(cr, item.title.c_str());
        if (!item.submenu.empty())
        {
            const double right = level.width - kBorder - 8;
            cairo_move_to(cr, right - 5, top + 6);
            cairo_line_to(cr, right, top + kItemHeight / 2.);
            cairo_line_to(cr, right - 5, top + kItemHeight - 6);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(level.surface);
}

// Both grabs target the first level's window, and their replies are awaited so the status is
// known. A failed grab leaves its flag false, so finish never releases a grab it did not get, and
// hasGrab reports false.
void PopupMenu::grab()
{
    const xcb_window_t window = levels.front().window;
    // The menu's own windows keep their events (owner events); everything
    // outside reaches the first level's window, so a click outside is seen.
    std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)> pointer(
        xcb_grab_pointer_reply(connection,
                               xcb_grab_pointer(connection, 1, window,
                                                XCB_EVENT_MASK_BUTTON_PRESS |
                                                    XCB_EVENT_MASK_BUTTON_RELEASE |
                                                    XCB_EVENT_MASK_POINTER_MOTION,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                                XCB_NONE, XCB_CURRENT_TIME),
                               nullptr),
        &std::free);
    pointerGrabbed = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> keyboard(
        xcb_grab_keyboard_reply(connection,
                                xcb_grab_keyboard(connection, 1, window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr),
        &std::free);
    keyboardGrabbed = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
}

// Runs only once: open is cleared before anything else, so a second call, or cancel from the
// destructor, returns at once. Teardown order: ungrab, close the upper levels, destroy the root
// level, flush, then call back.
void PopupMenu::finish(std::vector<int> path)
{
    if (!open)
        return;
    open = false;
    if (pointerGrabbed)
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    if (keyboardGrabbed)
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    pointerGrabbed = keyboardGrabbed = false;
    if (!levels.empty())
        closeLevelsAbove(0);
    if (!levels.empty())
    {
        if (levels.front().surface)
            cairo_surface_destroy(levels.front().surface);
        xcb_destroy_window(connection, levels.front().window);
        levels.clear();
    }
    xcb_flush(connection);
    // The callback may destroy this menu: nothing is touched after it.
    auto done = std::move(callback);
    callback = nullptr;
    if (done)
        done(path);
}

xcb_window_t PopupMenu::levelWindow(size_t level) const
{
    return level < levels.size() ? levels[level].window : 0;
}

// Gives an item's rectangle in root coordinates, inside the frame. Its height comes from the next
// itemTops entry, so it is 22 for an item and 9 for a separator. Returns false for an unknown
// level or index.
bool PopupMenu::itemRootRect(size_t level, int index, int& x, int& y, int& w, int& h) const
{
    if (level >= levels.size())
        return false;
    const Level& l = levels[level];
    if (index < 0 || index >= static_cast<int>(l.items->size()))
        return false;
    x = l.x + kBorder;
    y = l.y + l.itemTops[index];
    w = l.width - 2 * kBorder;
    h = l.itemTops[index + 1] - l.itemTops[index];
    return true;
}

int PopupMenu::highlighted(size_t level) const
{
    return level < levels.size() ? levels[level].highlight : -1;
}

// Matches only the menu's own windows, so handleEvent can leave events for other windows to the
// owner.
PopupMenu::Level* PopupMenu::levelForWindow(xcb_window_t window)
{
    for (auto& l : levels)
        if (l.window == window)
            return &l;
    return nullptr;
}

// Finds the topmost level that contains the root point. index stays -1 when the point is on the
// frame or beyond the item rows, yet the result is still true because the point is inside the
// menu.
bool PopupMenu::hit(int rootX, int rootY, size_t& level, int& index) const
{
    // Later levels lie on top of earlier ones.
    for (size_t i = levels.size(); i-- > 0;)
    {
        const Level& l = levels[i];
        if (rootX < l.x || rootY < l.y || rootX >= l.x + l.width || rootY >= l.y + l.height)
            continue;
        level = i;
        index = -1;
        const int localY = rootY - l.y;
        for (size_t k = 0; k < l.items->size(); ++k)
            if (localY >= l.itemTops[k] && localY < l.itemTops[k + 1])
                index = static_cast<int>(k);
        return true;
    }
    return false;
}

// A disabled item or separator clears the highlight instead of taking it. The level is redrawn and
// flushed only when the highlight changes.
void PopupMenu::setHighlight(size_t level, int index)
{
    Level& l = levels[level];
    if (index >= 0 && !selectable((*l.items)[index]))
        index = -1;
    if (l.highlight == index)
        return;
    l.highlight = index;
    draw(l);
    xcb_flush(connection);
}

// The path is the highlight of every level below level, followed by index. This depends on
// activate having highlighted each parent item when it opened its submenu. For example, item 2 of
// the submenu opened from root item 1 gives {1, 2}.
std::vector<int> PopupMenu::pathTo(size_t level, int index) const
{
    std::vector<int> path;
    for (size_t i = 0; i < level; ++i)
        path.push_back(levels[i].highlight);
    path.push_back(index);
    return path;
}

// A submenu replaces any deeper levels and opens to the right of its item, moved up by kBorder so
// its first item lines up with the parent item. When opened from the keyboard, its first
// selectable item is highlighted. A plain item finishes the menu with its path.
void PopupMenu::activate(size_t level, int index, bool fromKeyboard)
{
    const auto& items = *levels[level].items;
    if (index < 0 || index >= static_cast<int>(items.size()) || !selectable(items[index]))
        return;
    if (!items[index].submenu.empty())
    {
        setHighlight(level, index);
        closeLevelsAbove(level);
        int x, y, w, h;
        itemRootRect(level, index, x, y, w, h);
        openLevel(items[index].submenu, x + w, y - kBorder);
        if (fromKeyboard)
            moveHighlight(1);
        return;
    }
    finish(pathTo(level, index));
}

// Steps through the deepest level with wrap-around, skipping unselectable items. It takes at most
// count steps, so a level with nothing selectable stays unchanged. With no highlight, down goes to
// the first item and up to the last; with 3 items, up from 0 gives (0 - 1 + 3) % 3 = 2.
void PopupMenu::moveHighlight(int direction)
{
    Level& l = levels.back();
    const int count = static_cast<int>(l.items->size());
    int index = l.highlight;
    for (int step = 0; step < count; ++step)
    {
        index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
        if (selectable((*l.items)[index]))
        {
            setHighlight(levels.size() - 1, index);
            return;
        }
    }
}

// Left closes only the deepest level and never the root menu; Right acts only when the highlighted
// item has a submenu. handleEvent consumes all other keys as well.
void PopupMenu::onKey(const xcb_key_press_event_t& ev)
{
    const uint32_t sym = keyMap.keysym(ev.detail, ev.state);
    switch (sym)
    {
    case kKeyEscape:
        finish({});
        break;
    case kKeyUp:
        moveHighlight(-1);
        break;
    case kKeyDown:
        moveHighlight(1);
        break;
    case kKeyLeft:
        if (levels.size() > 1)
            closeLevelsAbove(levels.size() - 2);
        break;
    case kKeyRight:
    {
        const Level& l = levels.back();
        if (l.highlight >= 0 && !(*l.items)[l.highlight].submenu.empty())
            activate(levels.size() - 1, l.highlight, true);
        break;
    }
    case kKeyReturn:
    case kKeyEnter:
    case kKeySpace:
    {
        const Level& l = levels.back();
        if (l.highlight >= 0)
            activate(levels.size() - 1, l.highlight, true);
        break;
    }
    default:
        break;
    }
}

// The top bit of response_type marks events sent by another client; masking it off lets those be
// handled too. Once the menu has finished, this returns false, so the owner gets every event
// again.
bool PopupMenu::handleEvent(const xcb_generic_event_t& event)
{
    if (!open)
        return false;
    switch (event.response_type & 0x7f)
    {
    case XCB_EXPOSE:
    {
        const auto& ev = reinterpret_cast<const xcb_expose_event_t&>(event);
        if (Level* l = levelForWindow(ev.window))
        {
            // Only the last Expose of a series redraws, and it redraws the whole level.
            if (ev.count == 0)
                draw(*l);
            xcb_flush(connection);
            return true;
        }
        return false;
    }
    case XCB_MOTION_NOTIFY:
    {
        const auto& ev = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        // Any motion away from the opening point counts as movement, so a later release is allowed
        // to choose.
        if (ev.root_x != openX || ev.root_y != openY)
            movedSinceOpen = true;
        size_t level;
        int index;
        if (hit(ev.root_x, ev.root_y, level, index))
        {
            setHighlight(level, index);
            // Resting on a submenu item opens it; on another item closes
            // deeper levels.
            if (index >= 0 && !(*levels[level].items)[index].submenu.empty() &&
                selectable((*levels[level].items)[index]))
            {
                // A submenu opens only when this level is the deepest, so a submenu that is
                // already open is not rebuilt on every motion.
                if (levels.size() == level + 1)
                    activate(level, index, false);
            }
            else if (index >= 0)
                closeLevelsAbove(level);
        }
        return true;
    }
    case XCB_BUTTON_PRESS:
    {
        const auto& ev = reinterpret_cast<const xcb_button_press_event_t&>(event);
        // In X, buttons 4 to 7 are wheel steps; they are swallowed here.
        if (ev.detail >= 4 && ev.detail <= 7)
            return true; // the wheel does nothing here
        size_t level;
        int index;
        if (!hit(ev.root_x, ev.root_y, level, index))
        {
            finish({}); // a click outside closes the menu
            return true;
        }
        // A press inside the menu lets the next release choose, even without motion.
        pressedSinceOpen = true;
        return true;
    }
    case XCB_BUTTON_RELEASE:
    {
        const auto& ev = reinterpret_cast<const xcb_button_release_event_t&>(event);
        if (ev.detail >= 4 && ev.detail <= 7)
            return true;
        // The release of the press that opened the menu chooses nothing
        // unless the pointer went to an item meanwhile.
        if (!pressedSinceOpen && !movedSinceOpen)
            return true;
        size_t level;
        int index;
        // A release outside the menu, on the frame or on a separator chooses nothing, and the menu
        // stays open.
        if (hit(ev.root_x, ev.root_y, level, index) && index >= 0)
            activate(level, index, false);
        return true;
    }
    case XCB_KEY_PRESS:
        onKey(reinterpret_cast<const xcb_key_press_event_t&>(event));
        return true;
    case XCB_KEY_RELEASE:
        return true;
    case XCB_LEAVE_NOTIFY:
    case XCB_ENTER_NOTIFY:
    {
        const auto& ev = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
        // Enter and leave events are consumed only for the menu's own windows; those of other
        // windows go back to the owner.
        return levelForWindow(ev.event) != nullptr;
    }
    default:
        return false;
    }
}

} // namespace X11
} // namespace VSTGUI
