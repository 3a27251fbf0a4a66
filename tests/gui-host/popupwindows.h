// The popup menus a plug-in shows on the shared Xvfb: the viewable
// override-redirect children of the root window, found on a connection of
// their own so the test host's event queue stays untouched.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace FenrowTest
{

// A popup's place on the screen, in root coordinates.
struct PopupWindow
{
    int x = 0, y = 0, width = 0, height = 0;
};

inline std::vector<PopupWindow> visiblePopups(const std::string& display)
{
    std::vector<PopupWindow> found;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c))
    {
        xcb_disconnect(c);
        return found;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (tree)
    {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        {
            auto* a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
            if (a && g && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE)
                found.push_back({g->x, g->y, g->width, g->height});
            std::free(a);
            std::free(g);
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return found;
}

} // namespace FenrowTest
