#pragma once
// Set-up of an account on our sync service: the method row, a row that reads "Account Info"
// while an account name is typed and "Sign Up For a New Account" otherwise (it opens the
// service's web page), and the account field, whose typing arrives in lower case.
#include "app/Sync/SetUpLocationFieldController.h"

inline constexpr NSString* SetUpTarvelSyncSignUpPageURL = NS("https://sync.vornix.invalid/signup");

class SetUpTarvelSyncServerController : public SetUpLocationFieldController {
    VORN_DECLARE_CLASS(SetUpTarvelSyncServerController)
public:
    static constexpr NSInteger SignUpSection = 1;
    static constexpr NSInteger AccountSection = 2;

    SetUpTarvelSyncServerController();

    void validateSyncButton() override;

    NSInteger numberOfSectionsInTableView(UITableView*) override { return 3; }
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return 1; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    std::optional<bool> editableLabeledValueCell_textField_shouldChangeCharactersInRange_replacementString(
        EditableLabeledValueCell* cell, UITextField* field, NSRange range, NSString* replacement) override;

protected:
    NSInteger fieldSection() const override { return AccountSection; }
    void configureField(EditableLabeledValueCell* cell) override;
    bool storeLocation_error(NSString* text, Ref<NSError>* outError) override;
    Ref<NSString> storedLocationToRemember() override;

private:
    // Set while the lower-cased text replaces the selection, which asks the delegate again.
    bool _insertingLowercase = false;
};
