#include "ui/qt/window_metrics.h"

#include <algorithm>

namespace ui {

namespace {

constexpr int kFixedBorderPixels = 3;
constexpr int kSizableBorderPixels = 4;
constexpr int kCaptionPixels = 19;
constexpr int kMenuBarPixels = 19;

} // namespace

ClientSize client_size(BorderStyle border, bool has_menu_bar, int width_twips, int height_twips)
{
    int side = 0;
    int caption = 0;
    switch (border) {
    case BorderStyle::None: break;
    case BorderStyle::Sizable:
        side = kSizableBorderPixels;
        caption = kCaptionPixels;
        break;
    case BorderStyle::FixedSingle:
    case BorderStyle::FixedDialog:
        side = kFixedBorderPixels;
        caption = kCaptionPixels;
        break;
    }
    ClientSize size;
    size.width = std::max(1, pixels(width_twips) - 2 * side);
    size.height = std::max(1, pixels(height_twips) - 2 * side - caption - (has_menu_bar ? kMenuBarPixels : 0));
    return size;
}

} // namespace ui
