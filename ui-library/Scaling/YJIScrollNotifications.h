#pragma once
// Scrolling announced to the views inside a scroll view: the scroll view's delegate posts
// will-begin when dragging begins or a scroll to the top is asked, and did-end when the content
// comes to rest (the drag ends without deceleration, deceleration ends, the scroll to the top
// is done); a view registered for its ancestors' notifications hears those of every enclosing
// scroll view.
#include "platform/UIKit/UIScrollView.h"

inline constexpr NSString* YJIScrollingWillBeginNotification = NS("YJIScrollingWillBeginNotification");
inline constexpr NSString* YJIScrollingDidEndNotification = NS("YJIScrollingDidEndNotification");

// A scroll-view delegate that posts the two notifications from its scrolling operations.
class YJIScrollNotifier : public UIScrollViewDelegate {};

// What a registered view hears; a view that registers implements it.
class YJIScrollNotifierDelegate {
public:
    virtual ~YJIScrollNotifierDelegate() = default;
    virtual void ancestorScrollViewWillBeginScrolling() {}
    virtual void ancestorScrollViewDidEndScrolling() {}
};

// Drops the view's earlier registrations, then registers it with every enclosing scroll view;
// answers whether there was one. The view must implement YJIScrollNotifierDelegate.
bool YJIRegisterForAncestorScrollNotifications(UIView* view);
void YJIUnregisterForAncestorScrollNotifications(UIView* view);
void YJIPostScrollingWillBeginNotification(UIScrollView* scrollView);
void YJIPostScrollingDidEndNotification(UIScrollView* scrollView);
