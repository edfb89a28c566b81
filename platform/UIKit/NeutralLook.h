#pragma once
// The plain look of the standard controls and bars: one palette of named colours and the
// drawing functions the controls call from drawRect, so that every control shares its
// bezels, tints and bars. The look is our own; only the geometry the controls are given is
// the platform's.
#include "platform/CoreGraphics/CGContext.h"

class UIColor;

namespace vorn_uikit {

struct NeutralColor {
    CGFloat red, green, blue, alpha;
};

// Every colour the standard controls draw with.
namespace NeutralPalette {
inline constexpr NeutralColor Tint{0.20, 0.45, 0.85, 1};            // selection, on, filled track
inline constexpr NeutralColor TintPressed{0.13, 0.33, 0.68, 1};
inline constexpr NeutralColor Face{0.98, 0.98, 0.98, 1};            // bezel faces
inline constexpr NeutralColor FacePressed{0.80, 0.86, 0.95, 1};
inline constexpr NeutralColor Edge{0.62, 0.64, 0.68, 1};            // bezel outlines, dividers
inline constexpr NeutralColor Track{0.84, 0.85, 0.87, 1};           // empty tracks, switch off
inline constexpr NeutralColor Thumb{1, 1, 1, 1};
inline constexpr NeutralColor Text{0.10, 0.10, 0.12, 1};
inline constexpr NeutralColor TextOnTint{1, 1, 1, 1};
inline constexpr NeutralColor TextDisabled{0.60, 0.60, 0.62, 1};
inline constexpr NeutralColor ButtonTitle{0.20, 0.31, 0.52, 1};     // a rounded-rect button's title
inline constexpr NeutralColor BarTop{0.92, 0.93, 0.95, 1};          // the default bar's gradient
inline constexpr NeutralColor BarBottom{0.76, 0.78, 0.82, 1};
inline constexpr NeutralColor BlackBarTop{0.22, 0.22, 0.24, 1};     // the black bar's gradient
inline constexpr NeutralColor BlackBarBottom{0.05, 0.05, 0.06, 1};
inline constexpr NeutralColor BarEdge{0.45, 0.47, 0.52, 1};
inline constexpr NeutralColor WheelBackground{0.96, 0.96, 0.97, 1};
inline constexpr NeutralColor WheelBand{0.20, 0.45, 0.85, 0.18};
inline constexpr NeutralColor Spinner{0.45, 0.45, 0.48, 1};
inline constexpr NeutralColor PanelFrame{0.17, 0.22, 0.31, 1};      // popovers, alerts and sheets
inline constexpr NeutralColor PanelFace{0.95, 0.96, 0.97, 1};
inline constexpr NeutralColor Dimming{0, 0, 0, 0.4};                // behind an alert
inline constexpr NeutralColor Destructive{0.80, 0.16, 0.14, 1};     // a destructive button's face
}  // namespace NeutralPalette

Ref<UIColor> uiColor(NeutralColor color);
void setFill(CGContextRef c, NeutralColor color);
void setStroke(CGContextRef c, NeutralColor color);

// A rounded-rect button or bordered bar item: face and outline, darker while pressed, faded
// while disabled.
void drawBezel(CGContextRef c, CGRect rect, CGFloat radius, bool pressed, bool enabled);
// A filled, tinted bezel (a done bar item, a selected segment).
void drawTintedBezel(CGContextRef c, CGRect rect, CGFloat radius, bool pressed);
// A bar's background, top to bottom with a hairline at its bottom edge; black bars are dark.
void drawBarBackground(CGContextRef c, CGRect rect, bool black, CGFloat alpha);
// A check mark filling the rectangle, in the colour given.
void drawCheckmark(CGContextRef c, CGRect rect, NeutralColor color);
// A chevron pointing right, centred in the rectangle.
void drawDisclosure(CGContextRef c, CGRect rect, NeutralColor color);
// A round badge with a bar across (deletion) or a cross (insertion).
void drawEditingBadge(CGContextRef c, CGRect rect, bool insertion);
// A round tinted badge with a white chevron: the detail disclosure button.
void drawDetailDisclosure(CGContextRef c, CGRect rect, bool pressed);
// A round thumb with a soft outline, for switches and sliders.
void drawThumb(CGContextRef c, CGRect rect, bool pressed);

// Panels (NeutralLookPanels.cpp). A popover's frame: the body's rounded rectangle with the arrow
// reaching from the side given (a popover arrow direction bit) to the tip.
void drawPopoverFrame(CGContextRef c, CGRect body, CGFloat radius, NSUInteger direction, CGPoint tip, CGFloat arrowBase);
// An alert's or a sheet's panel: a light face in the frame's colour.
void drawPanel(CGContextRef c, CGRect rect, CGFloat radius);

}  // namespace vorn_uikit
