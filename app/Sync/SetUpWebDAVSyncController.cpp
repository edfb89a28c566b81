/*
 * Fills in the WebDAV-specific parts of the location-field screen. The address goes to
 * XMLSyncManager to be stored, and the location to remember is read back from there. Loading the
 * view also builds the two informative texts, which the table's header and footer methods then
 * hand out together with their heights. The method row is left to the base class.
 */
#include "app/Sync/SetUpWebDAVSyncController.h"

#include "app/Classes/AppLocalizedString.h"
#include "app/Sync/SyncSetUpSupport.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "sync/Manager/XMLSyncManager.h"

VORN_DEFINE_CLASS(SetUpWebDAVSyncController, SetUpLocationFieldController)

SetUpWebDAVSyncController::SetUpWebDAVSyncController() : SetUpLocationFieldController(LastSyncWebDAVURLPreferenceKey) {}

void SetUpWebDAVSyncController::configureField(EditableLabeledValueCell* cell) {
    cell->setLabel(AppLocalizedString(NS("address")).get());
    UITextField* field = cell->valueField();
    field->setPlaceholder(SyncSetUpIsPad() ? NS("https://www.example.com/webdav") : NS("https://example.com/webdav"));
    field->setKeyboardType(UIKeyboardTypeURL);
    // The return key stays disabled while the field is empty.
    field->setEnablesReturnKeyAutomatically(true);
}

bool SetUpWebDAVSyncController::storeLocation_error(NSString* text, Ref<NSError>* outError) {
    return XMLSyncManager::setSyncURIDisplayString_error(text, outError);
}

// Gives the manager's display form of the address, not the text in the field, so the two can
// differ.
Ref<NSString> SetUpWebDAVSyncController::storedLocationToRemember() { return XMLSyncManager::syncURIDisplayString(); }

void SetUpWebDAVSyncController::loadView() {
    SetUpLocationFieldController::loadView();
    // Both texts are built once and kept, so the table gets the same views each time and can take
    // the row heights from their frames. This one has 16 points above it and none below.
    _syncSectionHeaderView = informativeViewWithText_topMargin_bottomMargin(
        AppLocalizedString(NS("Enter the location of your WebDAV space.")).get(), 16, 0);
    _syncSectionFooterView = informativeViewWithText(
        AppLocalizedString(
            NS("Be aware that hosting providers that don’t fully comply with the WebDAV standard may not work properly."))
            .get());
}

Ref<UITableViewCell> SetUpWebDAVSyncController::tableView_cellForRowAtIndexPath(UITableView* table,
                                                                               NSIndexPath* indexPath) {
    if (section(indexPath) == AddressSection)
        return fieldRowCell();
    return SetUpLocationFieldController::tableView_cellForRowAtIndexPath(table, indexPath);
}

Ref<UIView> SetUpWebDAVSyncController::tableView_viewForHeaderInSection(UITableView*, NSInteger section) {
    // Without a view for the other section, its height below is 0 as well; the two answers must
    // agree.
    return section == AddressSection ? _syncSectionHeaderView : nullptr;
}

Ref<UIView> SetUpWebDAVSyncController::tableView_viewForFooterInSection(UITableView*, NSInteger section) {
    return section == AddressSection ? _syncSectionFooterView : nullptr;
}

CGFloat SetUpWebDAVSyncController::tableView_heightForHeaderInSection(UITableView*, NSInteger section) {
    // The null check covers a table that asks before loadView has built the view: the height is
    // then 0.
    return section == AddressSection && _syncSectionHeaderView ? _syncSectionHeaderView->frame().size.height : 0;
}

CGFloat SetUpWebDAVSyncController::tableView_heightForFooterInSection(UITableView*, NSInteger section) {
    return section == AddressSection && _syncSectionFooterView ? _syncSectionFooterView->frame().size.height : 0;
}
