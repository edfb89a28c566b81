#pragma once
// The stacked pane's scroll delegate: it announces the start and the end of scrolling to the
// views inside, which hide edit menus and the like in between.
#include "ui-library/Scaling/YJIScrollNotifications.h"

class YJIMinimalScrollNotifierImplementation : public NSObject, public YJIScrollNotifier {
    VORN_DECLARE_CLASS(YJIMinimalScrollNotifierImplementation)
public:
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    // Deceleration ends the scrolling later.
    void scrollViewDidEndDragging_willDecelerate(UIScrollView* scrollView, bool decelerate) override;
    bool scrollViewShouldScrollToTop(UIScrollView* scrollView) override;
    void scrollViewDidScrollToTop(UIScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;
};
