#pragma once
// The sign-in screen of one sync type: the address (WebDAV only), user name and password rows,
// a Sign In button that is enabled only while what is typed can sign in, and the check through
// the shared connection. Signed in, it stores the account in the preferences (never the password)
// and moves on to the remote list (import) or the format chooser (export).
#include "ui-library/iPad/Sync/YJITrustUpdateObserver.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewController.h"
#include "ui-library/iPad/Sync/YJIEditableLabeledValueCell.h"

// A label that draws its text 64 pt further right and 96 pt narrower than its rectangle.
class YJIWebDAVSetupSectionLabel : public UILabel {
    VORN_DECLARE_CLASS(YJIWebDAVSetupSectionLabel)
public:
    using UILabel::UILabel;
    void drawTextInRect(CGRect rect) override;
};

class YJIWebDAVSetup : public UITableViewController, public YJIEditableLabeledValueCellDelegate {
    VORN_DECLARE_CLASS(YJIWebDAVSetup)
public:
    YJIWebDAVSetup();
    ~YJIWebDAVSetup() override;

    NSUInteger syncType() const { return _syncType; }
    void setSyncType(NSUInteger type) { _syncType = type; }
    bool isExporting() const { return _isExporting; }
    void setIsExporting(bool exporting) { _isExporting = exporting; }
    UITextField* addressField() const { return _nonretainedAddressField; }
    UITextField* usernameField() const { return _nonretainedUsernameField; }
    UITextField* passwordField() const { return _nonretainedPasswordField; }
    UIButton* accountInfoButton() const { return _accountInfoButton; }

    void saveSettingsAndSync(NSObject* sender);
    void cancel(NSObject* sender);
    void accountInfoButtonTapped(NSObject* sender);
    // The address a typed text signs in to: a host-like text without a scheme gains "http://";
    // only http and https addresses with a host count.
    static Ref<NSURL> _signinURLFromWebDAVString(NSString* string);
    // Enables Sign In from the texts as they will be once the pending edit of the field is made.
    void _validateSignInButton_shouldChangeCharactersInRange_replacementString(UITextField* field, NSRange range,
                                                                              NSString* replacement);
    static Ref<UILabel> _sectionLabelWithFrame(CGRect frame);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidUnload() override;

    bool editableLabeledValueCell_textField_shouldChangeCharactersInRange_replacementString(
        YJIEditableLabeledValueCell* cell, UITextField* field, NSRange range, NSString* replacement) override;
    bool editableLabeledValueCell_textFieldShouldReturn(YJIEditableLabeledValueCell* cell, UITextField* field) override;

    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<NSString> tableView_titleForFooterInSection(UITableView* tableView, NSInteger section) override;
    CGFloat tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section) override;
    CGFloat tableView_heightForFooterInSection(UITableView* tableView, NSInteger section) override;
    Ref<UIView> tableView_viewForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UIView> tableView_viewForFooterInSection(UITableView* tableView, NSInteger section) override;

private:
    enum RowKind : NSInteger { AddressRow = 0, UsernameRow = 1, PasswordRow = 2 };
    RowKind kindOfRow(NSIndexPath* indexPath) const;

    UITextField* _nonretainedAddressField = nullptr;
    UITextField* _nonretainedUsernameField = nullptr;
    UITextField* _nonretainedPasswordField = nullptr;
    NSUInteger _syncType = 0;
    bool _isExporting = false;
    Ref<NSString> _syncServerAccountInfoString;
    Ref<NSString> _syncServerAccountSignUpString;
    Ref<UIButton> _accountInfoButton;
    YJITrustUpdateObserver _trustUpdates{this, [this] { saveSettingsAndSync(nullptr); }};
};

// The screen that follows a sign-in: the format chooser when exporting, else the remote list.
Ref<UIViewController> YJIScreenAfterSignIn(NSUInteger syncType, bool isExporting);
