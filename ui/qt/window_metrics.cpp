/*
 * Turns a form's outer size in twips into the pixel size of its client area. client_size takes the
 * frame, caption and menu bar off the outer size; window_client_size starts from that result and
 * widens it for controls that overlap its right or bottom edge.
 */
#include "ui/qt/window_metrics.h"

#include <algorithm>

namespace ui {

namespace {

constexpr int kFixedBorderPixels = 3;
constexpr int kSizableBorderPixels = 4;
constexpr int kCaptionPixels = 19;
constexpr int kMenuBarPixels = 19;
// The room left beyond a control that made the window grow (120 twips, the
// margin the forms keep).
constexpr int kGrowthMarginPixels = 8;

} // namespace

FrameSize frame_size(BorderStyle border)
{
    switch (border) {
    case BorderStyle::None:
        return {};
    case BorderStyle::Sizable:
        return { kSizableBorderPixels, kCaptionPixels };
    case BorderStyle::FixedSingle:
    case BorderStyle::FixedDialog:
        return { kFixedBorderPixels, kCaptionPixels };
    }
    return {};
}

ClientSize client_size(BorderStyle border, bool has_menu_bar, int width_twips, int height_twips)
{
    auto [side, caption] = frame_size(border);
    ClientSize size;
    // A Sizable form of 4800 x 3600 twips with a menu bar is 320 x 240 pixels outside, which
    // leaves 312 x 194.
    size.width = std::max(1, pixels(width_twips) - 2 * side);
    size.height = std::max(1, pixels(height_twips) - 2 * side - caption - (has_menu_bar ? kMenuBarPixels : 0));
    return size;
}

ClientSize window_client_size(Form const& form, bool has_menu_bar)
{
    Control const& self = form.self();
    ClientSize nominal = client_size(form.border_style(), has_menu_bar, self.width(), self.height());
    ClientSize size = nominal;
    for (auto const& control : form.controls()) {
        if (control->kind() == ControlKind::Menu)
            continue;
        int left = pixels(control->left());
        int top = pixels(control->top());
        // Tested against the nominal size, not the grown one, so the order of the controls cannot
        // change the result.
        if (left < 0 || top < 0 || left >= nominal.width || top >= nominal.height)
            continue;
        int right = left + pixels(control->width());
        int bottom = top + pixels(control->height());
        // With a nominal width of 312, a control ending at 320 gives 328; one ending exactly at
        // 312 grows nothing.
        if (right > nominal.width)
            size.width = std::max(size.width, right + kGrowthMarginPixels);
        if (bottom > nominal.height)
            size.height = std::max(size.height, bottom + kGrowthMarginPixels);
    }
    return size;
}

} // namespace ui
