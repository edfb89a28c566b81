/*
 * Shows a changing set of servers as a table with a single choice. While the view is on screen, a
 * binding passes the shared browser's entries to setServerEntries, which copies and sorts them and
 * reloads the table. The row methods read only the sorted array, and an empty one means a
 * placeholder row that cannot be chosen. Disappearing cuts the binding and forgets the chosen
 * address, so both last for one showing.
 */
#include "app/Sync/ChooseBonjourSyncServerController.h"

#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/LabeledCellFunctions.h"
#include "app/Sync/SyncSetUpSupport.h"
#include "app/Views/UnselectableCell.h"
#include "foundation/Bindings/TQBinding.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSSortDescriptor.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "sync/Bonjour/XMLSyncServiceBrowser.h"

VORN_DEFINE_CLASS(ChooseBonjourSyncServerController, UITableViewController)

VORN_PROPERTIES(ChooseBonjourSyncServerController,
                VORN_PROPERTY(serverEntries, &ChooseBonjourSyncServerController::serverEntries,
                              &ChooseBonjourSyncServerController::setServerEntries))

namespace {

constexpr NSString* EntriesKey = NS("entries");
constexpr NSString* ServerEntriesKey = NS("serverEntries");
constexpr NSString* NameKey = NS("name");
constexpr NSString* ClientURIKey = NS("clientURI");

}  // namespace

ChooseBonjourSyncServerController::ChooseBonjourSyncServerController()
    : UITableViewController(SyncSetUpIsPad() ? UITableViewStylePlain : UITableViewStyleGrouped),
      _sortDescriptors(NSArray::arrayWithObject(NSSortDescriptor::sortDescriptorWithKey_ascending(NameKey, true).get())),
      _sortedServerEntries(NSArray::array()) {
    setTitle(AppLocalizedString(NS("Select a Mac")).get());
}

ChooseBonjourSyncServerController::~ChooseBonjourSyncServerController() {
    if (_binding)
        _binding->invalidate();
    // The reachability object points back here as its delegate, so the pointer is cleared in case
    // that object outlives the controller.
    if (_reachability)
        _reachability->setDelegate(nullptr);
}

void ChooseBonjourSyncServerController::setServerEntries(NSSet* entries) {
    // An equal set, or null after null, changes nothing and costs no reload.
    if (_serverEntries == entries || (_serverEntries && entries && _serverEntries->isEqual(entries)))
        return;
    _serverEntries = entries ? NSSet::setWithSet(entries) : nullptr;
    // Without entries this is an empty array and not null, so the row methods can count it
    // unchecked.
    _sortedServerEntries =
        _serverEntries ? _serverEntries->allObjects()->sortedArrayUsingDescriptors(_sortDescriptors.get()) : NSArray::array();
    // Asking for the table view earlier would load the view too soon.
    if (isViewLoaded())
        tableView()->reloadData();
}

void ChooseBonjourSyncServerController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // A second appearance without a disappearance between keeps the one binding.
    if (_binding)
        return;
    _binding = make<TQSetBinding>(XMLSyncServiceBrowser::allServersBrowser(), EntriesKey, this, ServerEntriesKey);
    // Brings in the servers found before the binding was made, without waiting for the next
    // change.
    _binding->propagateCurrentValue();
}

void ChooseBonjourSyncServerController::viewWillDisappear(bool animated) {
    UITableViewController::viewWillDisappear(animated);
    if (_binding)
        _binding->invalidate();
    _binding = nullptr;
    _syncServerURI = nullptr;
}

NSInteger ChooseBonjourSyncServerController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    // Zero servers still give one row, the placeholder; three give three.
    return std::max<NSInteger>(NSInteger(_sortedServerEntries->count()), 1);
}

Ref<UITableViewCell> ChooseBonjourSyncServerController::tableView_cellForRowAtIndexPath(UITableView*,
                                                                                       NSIndexPath* indexPath) {
    if (_sortedServerEntries->count() == 0) {
        // Made when the placeholder is first needed, then kept. If that fails, the next
        // placeholder tries again.
        if (!_reachability) {
            _reachability = NetReachability::initWithDefaultRoute(false);
            if (_reachability)
                _reachability->setDelegate(this);
        }
        return SearchingPlaceholderCell(_reachability.get());
    }
    auto* entry = cast<NSDictionary>(_sortedServerEntries->objectAtIndex(NSUInteger(row(indexPath))));
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    cell->textLabel()->setAdjustsFontSizeToFitWidth(false);
    cell->textLabel()->setText(cast<NSString>(entry->objectForKey(NameKey)));
    NSObject* clientURI = entry->objectForKey(ClientURIKey);
    // Compared by address, so two servers of the same name are not both ticked.
    const bool chosen = _syncServerURI && clientURI && _syncServerURI->isEqual(clientURI);
    cell->setAccessoryType(chosen ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
    return cell;
}

void ChooseBonjourSyncServerController::tableView_didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    if (_sortedServerEntries->count() == 0)
        return;
    // The delegate may drop this controller during the callback; the reference keeps it alive
    // until the method returns.
    Ref<ChooseBonjourSyncServerController> hold = this;
    table->deselectRowAtIndexPath_animated(indexPath, true);
    auto* entry = cast<NSDictionary>(_sortedServerEntries->objectAtIndex(NSUInteger(row(indexPath))));
    _syncServerURI = cast<NSURL>(entry->objectForKey(ClientURIKey));
    table->reloadData();
    if (_delegate)
        _delegate->chooseBounjourSyncServerController_didSelectServerControllerWithURI(this, _syncServerURI.get());
}

// The arguments are not needed: reloading builds the placeholder anew from the reachability
// object.
void ChooseBonjourSyncServerController::reachabilityDidUpdate_reachable_usingCell(TQNetReachability*, bool, bool) {
    if (isViewLoaded())
        tableView()->reloadData();
}
