/*
 * Begins and ends image contexts so that a refused size still takes a matching end. Each begin
 * pushes whether it made a context onto a stack of its thread, and each end pops one entry, so
 * nested pairs unwind in order.
 */
#include "ui-toolkit/Drawing/YJIGraphics.h"

#include <cmath>
#include <vector>

#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIScreen.h"

namespace {

constexpr CGFloat LargestContextSide = 32767;

// For each begin not yet ended on this thread, whether it made a context.
std::vector<bool>& begunContexts() {
    thread_local std::vector<bool> begun;
    return begun;
}

// At scale 2, 16383.5 points make 32767 pixels and pass; 16384 points do not.
bool usableSide(CGFloat points, CGFloat scale) {
    return std::isfinite(points) && points > 0 && std::ceil(points * scale) <= LargestContextSide;
}

}  // namespace

bool YJIGraphicsBeginImageContext(CGSize size) {
    return YJIGraphicsBeginImageContextAtScale(size, 0);
}

bool YJIGraphicsBeginImageContextAtScale(CGSize size, CGFloat scale) {
    // Written as a negation so that NaN also falls back to the screen's scale.
    if (!(scale > 0))
        scale = UIScreen::mainScreen()->scale();
    const bool usable = usableSide(size.width, scale) && usableSide(size.height, scale);
    begunContexts().push_back(usable);
    if (usable)
        UIGraphicsBeginImageContextWithOptions(size, false, scale);
    return usable;
}

void YJIGraphicsEndImageContext() {
    auto& begun = begunContexts();
    if (begun.empty())
        return;
    // Ending after a refused begin must leave an enclosing context alone.
    const bool made = begun.back();
    begun.pop_back();
    if (made)
        UIGraphicsEndImageContext();
}
