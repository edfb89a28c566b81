/*
 * Turns scroll view callbacks into pairs of notices: one when a drag or a scroll to the top
 * starts, one when the movement stops. The methods keep no state, so the pairing rests on the
 * order of the scroll view's calls.
 */
#include "ui-library/iPad/Inspectors/YJIMinimalScrollNotifierImplementation.h"

VORN_DEFINE_CLASS(YJIMinimalScrollNotifierImplementation, NSObject)

void YJIMinimalScrollNotifierImplementation::scrollViewWillBeginDragging(UIScrollView* scrollView) {
    YJIPostScrollingWillBeginNotification(scrollView);
}

void YJIMinimalScrollNotifierImplementation::scrollViewDidEndDragging_willDecelerate(UIScrollView* scrollView,
                                                                                     bool decelerate) {
    if (!decelerate)
        YJIPostScrollingDidEndNotification(scrollView);
}

bool YJIMinimalScrollNotifierImplementation::scrollViewShouldScrollToTop(UIScrollView* scrollView) {
    YJIPostScrollingWillBeginNotification(scrollView);
    // Agreeing lets the scroll go ahead; scrollViewDidScrollToTop announces its end.
    return true;
}

void YJIMinimalScrollNotifierImplementation::scrollViewDidScrollToTop(UIScrollView* scrollView) {
    YJIPostScrollingDidEndNotification(scrollView);
}

void YJIMinimalScrollNotifierImplementation::scrollViewDidEndDecelerating(UIScrollView* scrollView) {
    YJIPostScrollingDidEndNotification(scrollView);
}
