// The application as far as it is built: a window holding an empty root view controller's
// view, with a line saying what is still to come. Closing the window quits.
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/UIApplicationMain.h"

namespace {

NSString* const NotBuiltYet =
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

}  // namespace

class EmptyApplicationDelegate : public UIResponder, public UIApplicationDelegate {
    VORN_DECLARE_CLASS(EmptyApplicationDelegate)
public:
    bool application_didFinishLaunchingWithOptions(UIApplication*, NSDictionary*) override {
        _window = make<UIWindow>(UIScreen::mainScreen()->bounds());
        _window->setBackgroundColor(UIColor::blackColor().get());
        _window->setRootViewController(make<EmptyRootViewController>().get());
        // Below the status bar.
        _window->rootViewController()->view()->setFrame(UIScreen::mainScreen()->applicationFrame());
        _window->makeKeyAndVisible();
        return true;
    }

private:
    Ref<UIWindow> _window;
};

VORN_DEFINE_CLASS(EmptyApplicationDelegate, UIResponder)

int main(int argc, char* argv[]) {
    std::printf("%s\n", NotBuiltYet->UTF8String().c_str());
    return UIApplicationMain(argc, argv, nullptr, NS("EmptyApplicationDelegate"));
}
