/*
 * Stacks the views of slices from top to bottom in a container and returns the height of the whole
 * stack. A first pass measures the placed slices, gives fixed views their height and finds the
 * room left over. A second pass shares that room among the flexible views and sets the frames. It
 * reads the fixed heights back from the views, so it cannot run before the first.
 */
#include <cmath>
#include <vector>

#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

namespace {

bool isFlexible(UIView* view) {
    return (view->autoresizingMask() & UIViewAutoresizingFlexibleHeight) != 0;
}

}  // namespace

CGFloat YJILayoutStackedSlices(UIView* container, NSArray* slices, NSSet* skip) {
    const CGRect bounds = container ? container->bounds() : CGRectZero;
    if (!slices || slices->count() == 0)
        return 0;
    // The slices whose views lie in the container; the others take no part.
    std::vector<YJIInspectorSlice*> placed;
    for (const id& object : *slices) {
        auto* slice = static_cast<YJIInspectorSlice*>(object.get());
        if (container && slice->isViewLoaded() && slice->view()->superview() == container)
            placed.push_back(slice);
    }
    // The top and bottom padding come from the ends of the whole list, even when those slices are
    // not in the container.
    auto* first = static_cast<YJIInspectorSlice*>(slices->objectAtIndex(0));
    auto* last = static_cast<YJIInspectorSlice*>(slices->objectAtIndex(slices->count() - 1));
    const CGFloat top = first->paddingToInspectorTop();

    // The room the fixed slices and the gaps take, fixing their heights on the way.
    CGFloat used = top;
    CGFloat flexibleMinimum = 0;
    size_t flexibleCount = 0;
    YJIInspectorSlice* previous = nullptr;
    for (YJIInspectorSlice* slice : placed) {
        if (previous)
            used += slice->paddingToPreviousSlice_remainingHeight(previous, bounds.size.height - used);
        const CGFloat width = bounds.size.width - 2 * slice->paddingToInspectorSides();
        const CGFloat height = slice->minimumHeightForWidth(width);
        previous = slice;
        UIView* view = slice->view();
        if (isFlexible(view)) {
            flexibleMinimum += height;
            ++flexibleCount;
        } else {
            used += height;
            CGRect frame = view->frame();
            if (frame.size.height != height) {
                frame.size.height = height;
                view->setFrame(frame);
            }
        }
    }
    used += last->paddingToInspectorBottom();
    // With bounds 500 high, 200 used and two flexible slices of at least 50 each, spare is 300 -
    // 100 = 200 and each slice gets 100 more. With 450 used, spare is 0 and the stack, 550 high,
    // runs past the bounds.
    const CGFloat spare = std::max(bounds.size.height - used, flexibleMinimum) - flexibleMinimum;
    const CGFloat share = flexibleCount > 0 ? std::floor(spare / static_cast<CGFloat>(flexibleCount)) : 0;

    CGFloat y = top;
    previous = nullptr;
    for (YJIInspectorSlice* slice : placed) {
        UIView* view = slice->view();
        const CGFloat side = slice->paddingToInspectorSides();
        const CGFloat width = bounds.size.width - 2 * side;
        const CGFloat height = isFlexible(view) ? slice->minimumHeightForWidth(width) + share : view->frame().size.height;
        // A slice of no height takes no room and no gap.
        if (previous && height > 0)
            y += slice->paddingToPreviousSlice_remainingHeight(previous, bounds.size.height - y);
        // A skipped slice still takes up its room in the stack; only its frame is not set here.
        if (!skip || !skip->containsObject(slice))
            view->setFrame(CGRectMake(CGRectGetMinX(bounds) + side, y, width, height));
        y += height;
        if (height > 0)
            previous = slice;
    }
    return y + last->paddingToInspectorBottom();
}
