#pragma once
// The welcome sheet of an installation without a local database: "Set Up Sync" leads to the sync
// method chooser inside the same navigation controller, "Get Started Without Sync" starts with a
// database on this device alone (keeping one that is already there, only turning sync off).
//
// While an instance lives it is the current first-run screen: the set-up screens ask
// isPerformingFirstRunSetup to adapt their titles, buttons and the meaning of "Don't Sync", and
// close the sheet when set-up ends. The reference is not owned; the destructor clears it.
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITableViewController.h"

// Masks of orientations, one bit per orientation number.
inline constexpr NSUInteger FirstRunPortraitOrientationMask = 1u << UIInterfaceOrientationPortrait;
inline constexpr NSUInteger FirstRunAllOrientationsMask = 30;

class UILabel;

class FirstRunController : public UITableViewController {
    VORN_DECLARE_CLASS(FirstRunController)
public:
    static constexpr NSInteger SetUpSyncSection = 0;
    static constexpr NSInteger StartWithoutSyncSection = 1;

    explicit FirstRunController(UITableViewStyle style = UITableViewStyleGrouped);
    ~FirstRunController() override;

    // Builds the sheet in its navigation controller, invisible until it has appeared, and presents
    // it from the controller without animation.
    static void presentFirstRunControllerModalForViewController(UIViewController* controller);
    static FirstRunController* currentFirstRunController();
    static bool isPerformingFirstRunSetup() { return currentFirstRunController() != nullptr; }
    // 0.5 s where layers can be rasterized, else 0 (the fades then end at once).
    static NSTimeInterval fadeInAnimationDuration();

    UIView* tableHeaderView() const { return _tableHeaderView.get(); }
    UILabel* welcomeLabel() const { return _welcomeLabel.get(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    NSUInteger supportedInterfaceOrientations() const;
    bool shouldAutorotate() const { return false; }
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const { return UIInterfaceOrientationPortrait; }

    NSInteger numberOfSectionsInTableView(UITableView*) override { return 2; }
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return 1; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    void setUpSync();
    void getStartedWithoutSync();

private:
    void fadeInSheetShadow(NSTimeInterval duration);

    Ref<UIView> _tableHeaderView;
    // Shows the welcome picture behind the table's header and rows.
    Ref<UIView> _backgroundView;
    Ref<UILabel> _welcomeLabel;
};

// The first-run screen's navigation controller: only its rotation rules are its own.
class FirstRunNavigationController : public UINavigationController {
    VORN_DECLARE_CLASS(FirstRunNavigationController)
public:
    FirstRunNavigationController() = default;
    explicit FirstRunNavigationController(UIViewController* root) : UINavigationController(root) {}

    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    NSUInteger supportedInterfaceOrientations() const;
    bool shouldAutorotate() const;
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const;
};
