// How controllers look on the screen: a pushed navigation stack with its bars and toolbar, and a
// form sheet and a page sheet over it in both orientations, at scale 1; the bars again at scale
// 2, where pixel alignment shows.
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

// A screen that turns every way, shows its title in large type on its own colour, and offers
// its edit button on the right of its navigation item.
class GoldenScreen : public UIViewController {
public:
    GoldenScreen(const char* title, Ref<UIColor> colour) : _colour(std::move(colour)) {
        setTitle(NSString::stringWithUTF8String(title).get());
    }
    void viewDidLoad() override {
        view()->setBackgroundColor(_colour.get());
        auto label = make<UILabel>(CGRectMake(20, 20, 400, 40));
        label->setText(title());
        label->setFont(UIFont::boldSystemFontOfSize(28).get());
        label->setBackgroundColor(UIColor::clearColor().get());
        view()->addSubview(label.get());
        navigationItem()->setRightBarButtonItem(editButtonItem());
    }
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

private:
    Ref<UIColor> _colour;
};

class ControllerGallery : public vorn_test::ApplicationFixture {
protected:
    explicit ControllerGallery(CGFloat scale = 1) : ApplicationFixture(scale) {
        navigation = make<UINavigationController>(screen("Inbox", 0.93, 0.95, 0.98).get());
        window->setRootViewController(navigation.get());
        navigation->pushViewController_animated(screen("Errands", 0.95, 0.93, 0.88).get(), false);
        Ref<GoldenScreen> top = screen("Buy stamps", 0.90, 0.96, 0.90);
        Ref<UIBarButtonItem> flexible =
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
        top->setToolbarItems(NSArray::arrayWithObjects({UIBarButtonItem::itemWithBarButtonSystemItem_target_action(
                                                            UIBarButtonSystemItemAdd, nullptr, ""),
                                                        flexible,
                                                        UIBarButtonItem::itemWithTitle_style_target_action(
                                                            NS("Flag"), UIBarButtonItemStyleBordered, nullptr, "")})
                                 .get());
        navigation->pushViewController_animated(top.get(), true);
        navigation->setToolbarHidden(false);
        host.advance(0.5);
    }
    static Ref<GoldenScreen> screen(const char* title, CGFloat red, CGFloat green, CGFloat blue) {
        return make<GoldenScreen>(title, UIColor::colorWithRed_green_blue_alpha(red, green, blue, 1));
    }
    // A settings screen in its own navigation controller, presented in the style.
    void presentSheet(UIModalPresentationStyle style) {
        auto sheet = make<UINavigationController>(screen("Settings", 1, 1, 1).get());
        sheet->setModalPresentationStyle(style);
        navigation->presentModalViewController_animated(sheet.get(), true);
        host.advance(0.5);
    }
    Ref<UINavigationController> navigation;
};

TEST_F(ControllerGallery, APushedStackShowsItsBackButtonTitleAndToolbar) {
    expectGolden("navigation-stack");
}

TEST_F(ControllerGallery, SheetsLookAsTheGoldenInBothOrientations) {
    const struct {
        UIModalPresentationStyle style;
        const char* name;
    } sheets[] = {{UIModalPresentationFormSheet, "form-sheet"}, {UIModalPresentationPageSheet, "page-sheet"}};
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        presentSheet(sheet.style);
        expectGolden(sheet.name);
        run("rotate landscape-left\nadvance 1");
        expectGolden(std::string(sheet.name) + "-landscape");
        run("rotate portrait\nadvance 1");
        navigation->dismissModalViewControllerAnimated(false);
    }
}

class ControllerGalleryAtScaleTwo : public ControllerGallery {
protected:
    ControllerGalleryAtScaleTwo() : ControllerGallery(2) {}
};

TEST_F(ControllerGalleryAtScaleTwo, TheBarsOfAPushedStackLookAsTheGolden) {
    expectGolden("navigation-stack@2x");
}

}  // namespace
