#pragma once
// Draws a host's window into pixels: a bitmap of the window's size at the profile's scale, in
// premultiplied ARGB words of the machine's order (what a display surface takes), opaque black
// where the application draws nothing, with the flipped point space UIKit draws in.
#include "platform/CoreGraphics/CGImage.h"
#include "platform/UIKitHost/HostDelegate.h"

namespace vorn_host {

// A bitmap context of the window's pixel size, its space in flipped points.
Ref<CGContext> makeWindowContext(CGSize windowSize, CGFloat scale);
// The kept context when it has the window's pixel size, ready to draw again (its path and text
// matrix, which outlive a drawing's saved states, put back); otherwise a new one, which it keeps.
// Drawing every frame into one bitmap spares a window-sized allocation and its page faults.
CGContextRef reuseWindowContext(Ref<CGContext>& kept, CGSize windowSize, CGFloat scale);
// Asks the delegate to draw the window into the context, which is current meanwhile.
void drawWindow(HostDelegate* delegate, CGContextRef context, CGSize windowSize);
// The same within the area (in points) alone: the pixels outside keep what they showed. The area
// should lie on whole pixels, so that no pixel is half drawn over its old colour.
void drawWindowArea(HostDelegate* delegate, CGContextRef context, CGSize windowSize, CGRect area);
// The pixels of a bitmap of the size to draw again for an area of the window (in points): the
// area a point wider all round, for what antialiasing spreads past a layer's edge, out to whole
// pixels and within the bitmap; empty when nothing is to be drawn.
CGRect damagedPixels(CGRect area, CGFloat scale, size_t width, size_t height);
Ref<CGImage> renderWindow(HostDelegate* delegate, CGSize windowSize, CGFloat scale);

// The bitmaps a display keeps between frames: the window as drawn, and as shown when the display
// shows it at another scale.
struct WindowFrames {
    Ref<CGContext> drawn;
    Ref<CGContext> shown;
};
// Brings the kept frames up to date for a display that shows the window at `shownScale` pixels
// per point, and returns the bitmap to show: the window is drawn at the device's scale and
// resampled when the two differ. Drawn straight at a fractional scale, every edge where two
// layers meet (rows one above the other) would fall inside a pixel that each blends with what
// lies under it, and the black under the window would show through as a seam.
// Only the area (in points) is drawn again, and only the shown pixels its resampling reaches are
// resampled, each exactly as resampling the whole picture makes it; all of it when `whole` or
// when a kept bitmap is missing or of another size. `changed` receives the pixels of the
// returned bitmap that were made again (empty when none).
CGContextRef updateWindowForDisplay(HostDelegate* delegate, WindowFrames& kept, CGSize windowSize, CGFloat deviceScale,
                                    CGFloat shownScale, CGRect area, bool whole, CGRect* changed);

}  // namespace vorn_host
