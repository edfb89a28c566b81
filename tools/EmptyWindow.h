#pragma once
// The empty window the application started out as: a white view below the status bar with one
// line saying what is still to come. The empty_application tool shows it, and the launch
// benchmark measures the application against it.
#include "platform/UIKit/UIKit.h"

namespace vorn_tools {

inline NSString* const NotBuiltYet =
    NS("Nothing to show yet: the application shell, its lists, editors and settings are not built.");

// Draws the line across the top of the view.
class NoticeView : public UIView {
public:
    using UIView::UIView;
    void drawRect(CGRect rect) override {
        UIColor::whiteColor()->setFill();
        CGContextFillRect(UIGraphicsGetCurrentContext(), rect);
        UIColor::darkGrayColor()->setFill();
        Ref<UIFont> font = UIFont::systemFontOfSize(17);
        drawInRect_withFont(NotBuiltYet, CGRectInset(bounds(), 20, 20), font.get());
    }
};

class EmptyRootViewController : public UIViewController {
public:
    void loadView() override {
        auto view = make<NoticeView>(UIScreen::mainScreen()->applicationFrame());
        view->setContentMode(UIViewContentModeRedraw);
        setView(view.get());
    }
};

// Makes the window with the empty root controller, below the status bar, key and visible.
inline Ref<UIWindow> makeEmptyWindow() {
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::blackColor().get());
    window->setRootViewController(make<EmptyRootViewController>().get());
    window->rootViewController()->view()->setFrame(UIScreen::mainScreen()->applicationFrame());
    window->makeKeyAndVisible();
    return window;
}

}  // namespace vorn_tools
