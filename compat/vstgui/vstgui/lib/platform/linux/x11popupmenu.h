// The popup menu on X11: an override-redirect window per menu level, drawn
// with cairo, with check marks, separators and submenus. It grabs pointer
// and keyboard while open, so the arrow keys, Enter, Escape and a click
// outside all reach it. It runs inside the owner's event handling (no loop
// of its own): the owner passes it every X event of its connection first.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "x11inputtranslator.h"

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{
namespace X11
{

struct PopupItem
{
    std::string title;
    bool separator{false};
    bool checked{false};
    bool enabled{true};
    std::vector<PopupItem> submenu;
};

class PopupMenu
{
public:
    // The path of indices to the chosen item (one per level); empty when
    // the menu was closed without a choice.
    using Callback = std::function<void(const std::vector<int>& path)>;

    // Opens the menu with its top-left corner at the given root position.
    PopupMenu(xcb_connection_t* connection, xcb_screen_t* screen, std::vector<PopupItem> items,
              int rootX, int rootY, Callback callback);
    ~PopupMenu();

    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    bool isOpen() const { return open; }
    bool hasGrab() const { return pointerGrabbed && keyboardGrabbed; }
    // Handles an event of the connection; true when it was the menu's.
    bool handleEvent(const xcb_generic_event_t& event);
    // Closes without a choice (the owner goes away).
    void cancel();

    // Geometry, for tests: the window of a level and an item's rectangle in
    // root coordinates.
    size_t levelCount() const { return levels.size(); }
    xcb_window_t levelWindow(size_t level) const;
    bool itemRootRect(size_t level, int index, int& x, int& y, int& w, int& h) const;
    int highlighted(size_t level) const;

    static constexpr int kItemHeight = 22;
    static constexpr int kSeparatorHeight = 9;

private:
    struct Level
    {
        const std::vector<PopupItem>* items{nullptr};
        xcb_window_t window{0};
        cairo_surface_t* surface{nullptr};
        int x{0}, y{0}, width{0}, height{0};
        int highlight{-1};
        std::vector<int> itemTops;
    };

    void openLevel(const std::vector<PopupItem>& items, int rootX, int rootY);
    void closeLevelsAbove(size_t level);
    void draw(Level& level);
    void grab();
    void finish(std::vector<int> path);
    bool hit(int rootX, int rootY, size_t& level, int& index) const;
    void setHighlight(size_t level, int index);
    void moveHighlight(int direction);
    void activate(size_t level, int index, bool fromKeyboard);
    void onKey(const xcb_key_press_event_t& ev);
    Level* levelForWindow(xcb_window_t window);
    int measureWidth(const std::vector<PopupItem>& items) const;
    std::vector<int> pathTo(size_t level, int index) const;

    xcb_connection_t* connection;
    xcb_screen_t* screen;
    std::vector<PopupItem> rootItems;
    Callback callback;
    std::vector<Level> levels;
    bool open{true};
    bool pointerGrabbed{false};
    bool keyboardGrabbed{false};
    bool pressedSinceOpen{false};
    bool movedSinceOpen{false};
    int openX{0}, openY{0};
    KeyMap keyMap;
};

} // namespace X11
} // namespace VSTGUI
