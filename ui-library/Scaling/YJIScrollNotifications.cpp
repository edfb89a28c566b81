/*
 * Walks up a view's superviews to find the scroll views around it, and has the notification center
 * call the view back when one of them begins or ends scrolling. The posting functions name the
 * scroll view as sender and registration filters on that same object, so scroll views elsewhere
 * are not heard.
 */
#include "ui-library/Scaling/YJIScrollNotifications.h"

#include "platform/Foundation/NSNotificationCenter.h"
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"

bool YJIRegisterForAncestorScrollNotifications(UIView* view) {
    // Without this, registering a view again would deliver each notification to it twice.
    YJIUnregisterForAncestorScrollNotifications(view);
    auto* observer = dynamic_cast<YJIScrollNotifierDelegate*>(view);
    bool enclosed = false;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    for (UIView* scrollView = containingViewOfClass(view->superview(), UIScrollView::classObject()); scrollView;
         scrollView = containingViewOfClass(scrollView->superview(), UIScrollView::classObject())) {
        enclosed = true;
        // A view without the delegate interface is not registered, yet the answer still tells
        // whether a scroll view encloses it.
        if (!observer)
            continue;
        // The block keeps a plain pointer to the view, so the registration has to end before the
        // view does.
        center->addObserver_selector_name_object(
            view, [observer](NSNotification*) { observer->ancestorScrollViewWillBeginScrolling(); },
            YJIScrollingWillBeginNotification, scrollView);
        center->addObserver_selector_name_object(
            view, [observer](NSNotification*) { observer->ancestorScrollViewDidEndScrolling(); },
            YJIScrollingDidEndNotification, scrollView);
    }
    return enclosed;
}

void YJIUnregisterForAncestorScrollNotifications(UIView* view) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // A null object matches any sender, so registrations with scroll views that the view has since
    // left go too.
    center->removeObserver_name_object(view, YJIScrollingWillBeginNotification, nullptr);
    center->removeObserver_name_object(view, YJIScrollingDidEndNotification, nullptr);
}

void YJIPostScrollingWillBeginNotification(UIScrollView* scrollView) {
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIScrollingWillBeginNotification, scrollView);
}

void YJIPostScrollingDidEndNotification(UIScrollView* scrollView) {
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIScrollingDidEndNotification, scrollView);
}
