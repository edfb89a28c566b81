/*
 * Fills in the account-specific parts of the location-field screen: the look of the field, and the
 * user name that XMLSyncManager stores and gives back. Each validation of the Sync button also
 * reloads the sign-up row, because that row's text depends on whether the settings can be saved.
 * Typing passes through the field's delegate method, which puts in lower-case text itself and uses
 * a flag to let its own edit through.
 */
#include "app/Sync/SetUpTarvelSyncServerController.h"

#include "app/Classes/AppLocalizedString.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "sync/Manager/XMLSyncManager.h"

VORN_DEFINE_CLASS(SetUpTarvelSyncServerController, SetUpLocationFieldController)

SetUpTarvelSyncServerController::SetUpTarvelSyncServerController()
    : SetUpLocationFieldController(LastSyncTarvelSyncUserPreferenceKey) {}

void SetUpTarvelSyncServerController::configureField(EditableLabeledValueCell* cell) {
    cell->setLabel(AppLocalizedString(NS("account")).get());
    UITextField* field = cell->valueField();
    field->setPlaceholder(AppLocalizedString(NS("username")).get());
    field->setKeyboardType(UIKeyboardTypeDefault);
    // Before iOS 7 the return key is disabled while the field is empty; from iOS 7 on it stays
    // enabled.
    field->setEnablesReturnKeyAutomatically(!TQVersionNumber::isOperatingSystemiOS7OrLater());
}

bool SetUpTarvelSyncServerController::storeLocation_error(NSString* text, Ref<NSError>* outError) {
    return XMLSyncManager::setSyncTarvelSyncUser_error(text, outError);
}

Ref<NSString> SetUpTarvelSyncServerController::storedLocationToRemember() { return XMLSyncManager::tarvelSyncUser(); }

void SetUpTarvelSyncServerController::validateSyncButton() {
    SetUpLocationFieldController::validateSyncButton();
    // Validation can be asked for before the view is loaded, when there is no row to refresh. The
    // reload makes the table ask for the cell again, which picks the row's text anew.
    if (isViewLoaded())
        tableView()->reloadRowsAtIndexPaths_withRowAnimation(
            NSArray::arrayWithObject(indexPathForRow_inSection(0, SignUpSection).get()).get(),
            UITableViewRowAnimationNone);
}

Ref<UITableViewCell> SetUpTarvelSyncServerController::tableView_cellForRowAtIndexPath(UITableView* table,
                                                                                     NSIndexPath* indexPath) {
    switch (section(indexPath)) {
    case SignUpSection: {
        // A new cell is made for each request, without a reuse identifier, so no text or style is
        // left over from an earlier one.
        Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
        UILabel* label = cell->textLabel();
        label->setFont(UIFont::boldSystemFontOfSize(15).get());
        label->setTextColor(UIColor_VornExtensions::selectedOptionColor().get());
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setLineBreakMode(NSLineBreakByTruncatingMiddle);
        label->setText(AppLocalizedString(canSaveSettingsAndSync() ? NS("Account Info") : NS("Sign Up For a New Account"))
                           .get());
        return cell;
    }
    case AccountSection: return fieldRowCell();
    default: {
        Ref<UITableViewCell> cell = SetUpLocationFieldController::tableView_cellForRowAtIndexPath(table, indexPath);
        // The base class's cell gets the table's width and its row's height here, before the table
        // receives it.
        cell->setFrame(CGRectMake(0, 0, table->bounds().size.width, tableView_heightForRowAtIndexPath(table, indexPath)));
        return cell;
    }
    }
}

void SetUpTarvelSyncServerController::tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    // Taps in the other sections do nothing here. The sign-up row opens the same page whichever of
    // its two texts it shows.
    if (section(indexPath) != SignUpSection)
        return;
    table->deselectRowAtIndexPath_animated(indexPath, true);
    UIApplication::sharedApplication()->openURL(NSURL::URLWithString(SetUpTarvelSyncSignUpPageURL).get());
}

std::optional<bool> SetUpTarvelSyncServerController::editableLabeledValueCell_textField_shouldChangeCharactersInRange_replacementString(
    EditableLabeledValueCell*, UITextField* field, NSRange, NSString* replacement) {
    // Returning true lets the field make the edit itself. That is right for a deletion, whose
    // replacement is empty, and for the nested question that the lower-cased insertion below
    // raises; without the flag that question would start another replacement.
    if (_insertingLowercase || !replacement || replacement->length() == 0)
        return true;
    _insertingLowercase = true;
    field->replaceRange_withText(field->selectedTextRange().get(), replacement->lowercaseString().get());
    _insertingLowercase = false;
    // The lower-case text is already in, so the field must not insert the original as well: typing
    // "A" leaves "a", not "aA".
    return false;
}
