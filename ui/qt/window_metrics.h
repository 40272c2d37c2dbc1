#pragma once
// How a form's size in twips becomes a window on the host. A form's width and
// height are its OUTER size, border and caption included, as the programs lay
// their forms out on a classic desktop: a fixed border of 3 pixels, a
// sizable one of 4, a caption of 19 and a menu bar of 19 pixels. The client
// area the controls are placed in is what remains. The window draws that
// frame and caption itself (title_bar.h), with the buttons its form has, and
// asks the desktop for no frame of its own: a desktop's frame offers the
// buttons of its own choosing. Positions are the outer top-left corner.
// Twips / 15 = pixels.

#include "ui/form.h"

namespace ui {

inline constexpr int kTwipsPerPixel = 15;

inline int pixels(int twips)
{
    return twips / kTwipsPerPixel;
}

// The frame a window of that border style draws around its client area.
struct FrameSize {
    int side = 0;    // each border
    int caption = 0; // the title bar below the top border
};
FrameSize frame_size(BorderStyle);

struct ClientSize {
    int width = 0;
    int height = 0;
};

// The client area below the menu bar of a form of that outer size; never
// smaller than 1 x 1 pixels.
ClientSize client_size(BorderStyle, bool has_menu_bar, int width_twips, int height_twips);

// The client area of the form's window: its client_size, grown where a
// control that starts inside it reaches beyond it (shown or not), so that no
// control is cut off by a border or caption the form's layout did not allow
// for. Controls parked wholly outside stay outside.
ClientSize window_client_size(Form const&, bool has_menu_bar);

} // namespace ui
