#pragma once
// A menu of titled rows with icons in a popover from a bar button item. The delegate (not held)
// gives the rows each time the menu opens; choosing one closes the popover, lets go of the menu
// and then runs the row's action. A second tap on the button closes the menu and keeps it for
// the next opening; a tap outside lets go of it.
//
// The navigation controller in the popover holds this controller as its root while the menu
// is kept: _discardMenu (choosing a row, a tap outside) breaks that loop, and an owner done
// with a menu it closed by the button calls it too.
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UITableView.h"
#include "ui-toolkit/PopoverMenu/YJIMenuOption.h"

class UIBarButtonItem;
class YJIMenuController;

class YJIMenuControllerDelegate {
public:
    virtual ~YJIMenuControllerDelegate() = default;
    // The rows to show, in order.
    virtual Ref<NSArray> menuControllerOptions(YJIMenuController* controller) = 0;
};

class YJIMenuController : public UIViewController,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(YJIMenuController)
public:
    static constexpr CGFloat MenuWidth = 320;

    explicit YJIMenuController(YJIMenuControllerDelegate* delegate);
    // A menu needs its delegate: this one stops the program.
    YJIMenuController(NSString* nibName, NSBundle* bundle);
    ~YJIMenuController() override;

    // An option whose action sends the operation along the responder chain from the first
    // responder, then to the application's delegate, and logs when nobody takes it.
    static Ref<YJIMenuOption> menuOptionWithFirstResponderSelector_title_image(SEL selector, NSString* title,
                                                                               UIImage* image);

    YJIMenuControllerDelegate* delegate() const { return _nonretained_delegate; }
    void showMenuFromBarItem(UIBarButtonItem* item);
    bool isMenuVisible() const { return _menuPopoverController && _menuPopoverController->isPopoverVisible(); }
    NSArray* options() const { return _options.get(); }
    UIPopoverController* menuPopoverController() const { return _menuPopoverController.get(); }
    void _discardMenu();

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

    void loadView() override;
    void viewDidUnload() override;

private:
    YJIMenuOption* optionAt(NSIndexPath* indexPath) const;

    YJIMenuControllerDelegate* _nonretained_delegate = nullptr;
    Ref<UIPopoverController> _menuPopoverController;
    Ref<UINavigationController> _menuNavigationController;
    Ref<NSArray> _options;
};
