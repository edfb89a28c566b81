/*
 * Adds an address section below the base class's sync-method row and ties its field to the base's
 * validation. The field sits in an editable cell inside the row's content view and is found again
 * by AddressCellTag; textFieldsAffectingSyncButtonEnabledState then reports it to the base. Typing
 * thus updates the Sync button through the base's observer, and the Return key passes the same
 * check before saveSettingsAndSync runs.
 */
#include "ui-library/iPad/Sync/YJISetUpWebDAVSyncController.h"

#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJISetUpWebDAVSyncController, YJISetUpSyncBaseController)

namespace {

constexpr NSInteger AddressSection = 1;

}  // namespace

YJISetUpWebDAVSyncController::YJISetUpWebDAVSyncController()
    : _webDAVSyncURLPreference(TQPreference::preferenceForKey(YJILastSyncWebDAVURLPreferenceKey)) {}

UITextField* YJISetUpWebDAVSyncController::addressField() {
    return textFieldForEditableLabeledValueCellWithTag_inRowAtIndexPath(AddressCellTag,
                                                                        indexPathForRow_inSection(0, AddressSection));
}

Ref<NSSet> YJISetUpWebDAVSyncController::textFieldsAffectingSyncButtonEnabledState() {
    Ref<NSSet> fields = YJISetUpSyncBaseController::textFieldsAffectingSyncButtonEnabledState();
    // Looking up the field goes through tableView(), which in UIKit would load the view; the test
    // keeps a mere query from doing that.
    UITextField* field = isViewLoaded() ? addressField() : nullptr;
    return field ? fields->setByAddingObject(field) : fields;
}

bool YJISetUpWebDAVSyncController::editableLabeledValueCell_textFieldShouldReturn(YJIEditableLabeledValueCell*,
                                                                                 UITextField*) {
    // Return with an empty address saves nothing and answers false.
    if (!canSaveSettingsAndSync())
        return false;
    saveSettingsAndSync();
    return true;
}

void YJISetUpWebDAVSyncController::viewDidLoad() {
    YJISetUpSyncBaseController::viewDidLoad();
    // The extra 16 points set the explanation apart from the sync-method row above it.
    _syncSectionHeaderView = informativeViewWithText_topMargin_bottomMargin(
        YJILocalizedString(NS("Enter the location of your WebDAV space.")), 16, 0);
    _syncSectionFooterView = informativeViewWithText(YJILocalizedString(
        NS("Be aware that hosting providers that don\u2019t fully comply with the WebDAV standard may not work "
           "properly.")));
}

NSInteger YJISetUpWebDAVSyncController::numberOfSectionsInTableView(UITableView*) { return 2; }

// One row in each of the two sections: the sync method in section 0, the address in section 1.
NSInteger YJISetUpWebDAVSyncController::tableView_numberOfRowsInSection(UITableView*, NSInteger) { return 1; }

Ref<UITableViewCell> YJISetUpWebDAVSyncController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                  NSIndexPath* indexPath) {
    if (section(indexPath) != AddressSection)
        return YJISetUpSyncBaseController::tableView_cellForRowAtIndexPath(tableView, indexPath);
    auto row = make<UITableViewCell>(UITableViewCellStyleSubtitle, nullptr);
    row->setSelectionStyle(UITableViewCellSelectionStyleNone);
    auto cell = make<YJIEditableLabeledValueCell>(row->contentView()->bounds());
    // The content view's bounds may still change when the row is laid out, so the cell stretches
    // with it.
    cell->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // addressField searches for this tag. Without it the field would not be found, the set would
    // be empty and Sync would be enabled with a blank address.
    cell->setTag(AddressCellTag);
    cell->setDelegate(this);
    cell->setLabel(YJILocalizedString(NS("address")));
    cell->setValue(_webDAVSyncURLPreference->stringValue());
    UITextField* field = cell->valueField();
    field->setAutocorrectionType(UITextAutocorrectionTypeNo);
    field->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    field->setPlaceholder(NS("http://www.example.com/webdav/"));
    field->setReturnKeyType(UIReturnKeyGo);
    // Disables the Return key while the field is empty, in line with the check made when Return is
    // pressed.
    field->setEnablesReturnKeyAutomatically(true);
    field->setKeyboardType(UIKeyboardTypeURL);
    row->contentView()->addSubview(cell);
    return row;
}

CGFloat YJISetUpWebDAVSyncController::tableView_heightForHeaderInSection(UITableView*, NSInteger section) {
    // The height is taken from the view that tableView_viewForHeaderInSection returns, so the two
    // must agree on the section; the sync-method section gets 0 and no view.
    return section == AddressSection && _syncSectionHeaderView ? _syncSectionHeaderView->frame().size.height : 0;
}

CGFloat YJISetUpWebDAVSyncController::tableView_heightForFooterInSection(UITableView*, NSInteger section) {
    return section == AddressSection && _syncSectionFooterView ? _syncSectionFooterView->frame().size.height : 0;
}

Ref<UIView> YJISetUpWebDAVSyncController::tableView_viewForHeaderInSection(UITableView*, NSInteger section) {
    return section == AddressSection ? _syncSectionHeaderView : nullptr;
}

Ref<UIView> YJISetUpWebDAVSyncController::tableView_viewForFooterInSection(UITableView*, NSInteger section) {
    return section == AddressSection ? _syncSectionFooterView : nullptr;
}
