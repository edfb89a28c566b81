#pragma once
// The frame every sync set-up screen shares: a grouped table whose first section shows the
// chosen sync method, a "Sync" button enabled only while the screen can save, the save-and-sync
// operation each screen supplies, the closing after a successful set-up (which also closes the
// first-run sheet), and the memory of the last location of each sync type, rewritten at every
// appearance. The class operations build the informative texts the screens put around sections.
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UITableViewController.h"

class NSNotification;
class UIBarButtonItem;
class UITextField;

// The last location used per sync type, so that a screen can offer it again.
inline constexpr NSString* LastSyncTarvelSyncUserPreferenceKey = NS("LastSyncTarvelSyncUser");
inline constexpr NSString* LastSyncWebDAVURLPreferenceKey = NS("LastSyncWebDAVURL");
inline constexpr NSString* LastSyncLocalWebServerIdentifierPreferenceKey = NS("LastSyncLocalWebServerIdentifier");

class SetUpSyncBaseController : public UITableViewController {
    VORN_DECLARE_CLASS(SetUpSyncBaseController)
public:
    static constexpr NSInteger MethodSection = 0;

    SetUpSyncBaseController();
    ~SetUpSyncBaseController() override;

    UIBarButtonItem* syncBarButtonItem() const { return _syncBarButtonItem.get(); }
    NSString* syncMethodText() const { return _syncMethodText.get(); }
    void setSyncMethodText(NSString* text);
    NSString* syncMethodDetailText() const { return _syncMethodDetailText.get(); }
    void setSyncMethodDetailText(NSString* text);
    bool showsSelectedModeCheckmark() const { return _showsSelectedModeCheckmark; }
    void setShowsSelectedModeCheckmark(bool shows) { _showsSelectedModeCheckmark = shows; }
    // The interface builder of extra views, loaded with the screen as owner; none here.
    virtual NSString* auxillaryNibName() const { return nullptr; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // The "Sync" button's action; every screen supplies it.
    virtual void saveSettingsAndSync();
    // The fields that must hold text before the screen can save.
    virtual Ref<NSSet> textFieldsAffectingSyncButtonEnabledState();
    virtual void validateSyncButton();
    virtual bool canSaveSettingsAndSync();

    // Pops the screen.
    void cancel();
    // Closes the set-up after a successful save, the first-run sheet with it.
    void dismissModal();
    // The text field of the editable cell with the tag in the visible row; null when not visible.
    UITextField* textFieldForEditableLabeledValueCellWithTag_inRowAtIndexPath(NSInteger tag, NSIndexPath* indexPath);

    // New informative views: a shadowed, centred, wrapping label inside a container as wide as
    // the orientation wants, with the margins above and below.
    static Ref<UIView> informativeViewWithText(NSString* text);
    static Ref<UIView> informativeViewWithText_interfaceOrientation(NSString* text, UIInterfaceOrientation orientation);
    static Ref<UIView> informativeViewWithText_topMargin_bottomMargin(NSString* text, CGFloat top, CGFloat bottom);
    static Ref<UIView> informativeViewWithText_topMargin_bottomMargin_interfaceOrientation(
        NSString* text, CGFloat top, CGFloat bottom, UIInterfaceOrientation orientation);

    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool answersHeightForRows() const override { return true; }
    CGFloat tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    // Rewrites the last-location preference of the sync type in effect.
    static void _updateLastSyncSettings();
    void _base_textFieldTextDidChange(NSNotification* notification);

protected:
    // The method row: a new subtitle cell with the method's texts and, when asked, the check.
    Ref<UITableViewCell> methodCell();

private:
    Ref<UIBarButtonItem> _syncBarButtonItem;
    Ref<NSString> _syncMethodText;
    Ref<NSString> _syncMethodDetailText;
    bool _showsSelectedModeCheckmark = true;
};
