// The application as it started out: a window holding an empty root view controller's view, with
// a line saying what is still to come. Closing the window quits.
#include "platform/UIKitHost/UIApplicationMain.h"
#include "tools/EmptyWindow.h"

class EmptyApplicationDelegate : public UIResponder, public UIApplicationDelegate {
    VORN_DECLARE_CLASS(EmptyApplicationDelegate)
public:
    bool application_didFinishLaunchingWithOptions(UIApplication*, NSDictionary*) override {
        _window = vorn_tools::makeEmptyWindow();
        return true;
    }

private:
    Ref<UIWindow> _window;
};

VORN_DEFINE_CLASS(EmptyApplicationDelegate, UIResponder)

int main(int argc, char* argv[]) {
    std::printf("%s\n", vorn_tools::NotBuiltYet->UTF8String().c_str());
    return UIApplicationMain(argc, argv, nullptr, NS("EmptyApplicationDelegate"));
}
