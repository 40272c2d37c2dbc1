#include "ui/qt/form_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

namespace ui {

namespace {

// The size the forms' texts were laid out for.
constexpr double kLayoutPoints = 8.25;
constexpr double kSmallestPoints = 6.0;
constexpr double kPointStep = 0.25;
// Families with the widths the forms were laid out for, in order of choice.
constexpr char const* kLayoutFamilies[] = { "Liberation Sans", "Arimo", "Nimbus Sans", "Helvetica", "Arial" };
// The widest caption of the forms for its room: a check box's text of 115
// pixels beside its indicator.
constexpr char const* kReferenceCaption = "Configuration file changes";
constexpr int kReferenceRoom = 115;

QFont chosen_font()
{
    QFont font = QApplication::font();
    QStringList installed = QFontDatabase::families();
    for (char const* family : kLayoutFamilies) {
        if (installed.contains(QLatin1String(family))) {
            font.setFamily(QLatin1String(family));
            break;
        }
    }
    for (double points = kLayoutPoints; points >= kSmallestPoints; points -= kPointStep) {
        font.setPointSizeF(points);
        if (QFontMetrics(font).horizontalAdvance(QLatin1String(kReferenceCaption)) <= kReferenceRoom)
            return font;
    }
    font.setPointSizeF(kSmallestPoints);
    return font;
}

} // namespace

QFont const& form_font()
{
    static QFont const font = chosen_font();
    return font;
}

double scaled_points(double points)
{
    return points * form_font().pointSizeF() / kLayoutPoints;
}

} // namespace ui
