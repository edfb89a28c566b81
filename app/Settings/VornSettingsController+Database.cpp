// The Settings screen's database row (its counts, Reset and Compact) and the bookmarklet sheet.
#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Settings/NotificationsSettingsController.h"
#include "app/Settings/VornSettingsController.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

// The maker's help site; the bookmarklet installer lives under it.
constexpr NSString* HelpSiteURL = NS("https://help.vornix.invalid");
constexpr NSString* BookmarkletInstallPath = NS("/___");
// Sends the page's address and title to the application's own add command.
constexpr NSString* BookmarkletText =
    NS("javascript:window.location='vornix:///add?note='+encodeURIComponent(window.location)+'&name='+"
       "encodeURIComponent(document.title)");

NSPredicate* projectsPredicate() {
    // A task counts as a project when its project info is not null. The predicate is built on
    // first use and kept for the life of the process, so callers must not release it.
    static NSPredicate* const predicate =
        VYVKeyPathCompareToValue(TQMProjectInfoKey, NSNotEqualToPredicateOperatorType, nullptr).leakRef();
    return predicate;
}

NSPredicate* actionsPredicate() {
    // An action has no project info and no children. A task without project info that has children
    // is therefore counted neither here nor among the projects.
    static NSPredicate* const predicate =
        VYVAndPredicates(VYVKeyPathEqualToValue(TQMProjectInfoKey, nullptr).get(),
                         VYVKeyPathEqualToValue(TQMChildrenCountKey, NSNumber::numberWithInteger(0).get()).get())
            .leakRef();
    return predicate;
}

// Saved tasks matching the predicate in the open database; 0 without one or when counting fails.
NSUInteger committedTaskCount(NSPredicate* predicate) {
    AppController* delegate = AppController_Common::appController();
    XMLDataStore* store = delegate ? delegate->dataStore() : nullptr;
    TQMEditingContext* context = delegate ? delegate->editingContext() : nullptr;
    // The store can exist before its database is open, so the database is checked as well. The
    // context is needed only to look up the task entity.
    if (!store || !context || !store->database())
        return 0;
    uint64_t count = 0;
    Ref<NSError> error;
    // The error is dropped on purpose of display: a failed count reads as 0 in the row.
    if (!store->database()->fetchCommittedRowCount_fromEntity_matchingPredicate_error(
            &count, context->entityNamed(TQMTaskEntityName), predicate, &error))
        return 0;
    return static_cast<NSUInteger>(count);
}

Ref<NSString> countText(uint32_t count, NSString* singular, NSString* plural) {
    // Only exactly 1 takes the singular, so 0 gives "0 projects". The format is localized first
    // and the number put in afterwards, which means a translation has to keep the %u.
    return NSString::stringWithFormat(AppLocalizedString(count == 1 ? singular : plural).get(), count);
}

}  // namespace

NSUInteger VornSettingsController::_databaseActionCount() { return committedTaskCount(actionsPredicate()); }

NSUInteger VornSettingsController::_databaseProjectCount() { return committedTaskCount(projectsPredicate()); }

NSUInteger VornSettingsController::_databaseTransactionCount() {
    AppController* delegate = AppController_Common::appController();
    Ref<NSURL> url = delegate ? delegate->dataStoreURL() : nullptr;
    if (!url)
        return 0;
    Ref<NSError> error;
    // A new graph is built from the document's URL on each call, and the count is 0 when that
    // fails. Callers that only want to show the number go through _databaseStatistics, which keeps
    // it.
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(url.get(), &error);
    return graph ? graph->transactionCount() : 0;
}

const VornSettingsController::DatabaseStatistics& VornSettingsController::_databaseStatistics() {
    // The three counts are taken together on first use and then reused until
    // _invalidateDatabaseStatistics. A count that failed is kept as 0 for just as long, so code
    // that changes the database has to invalidate before it reads the text again.
    if (!_statistics.valid) {
        _statistics.valid = 1;
        _statistics.transactionCount = static_cast<uint32_t>(_databaseTransactionCount());
        _statistics.projectCount = static_cast<uint32_t>(_databaseProjectCount());
        _statistics.actionCount = static_cast<uint32_t>(_databaseActionCount());
    }
    return _statistics;
}

Ref<NSString> VornSettingsController::databaseStatsText(const DatabaseStatistics& statistics) {
    // With 1 project, 5 actions and 3 transactions the English text is "1 project; 5 actions; 3
    // zip files".
    return NSString::stringWithFormat(NS("%@; %@; %@"),
                                      countText(statistics.projectCount, NS("%u project"), NS("%u projects")).get(),
                                      countText(statistics.actionCount, NS("%u action"), NS("%u actions")).get(),
                                      countText(statistics.transactionCount, NS("%u zip file"), NS("%u zip files")).get());
}

Ref<NSString> VornSettingsController::_databaseStatsLabelText() { return databaseStatsText(_databaseStatistics()); }

bool VornSettingsController::_canCompactDatabase() {
    // Compacting is offered only without syncing and with at least two transactions, since a
    // single one has nothing to be merged with. The sync test comes first, so a syncing setup does
    // not compute the statistics here.
    return XMLSyncManager::syncType() == XMLSyncTypeNone && _databaseStatistics().transactionCount >= 2;
}

void VornSettingsController::_databaseDidCompact(NSNotification*) {
    // The kept counts must go first, or the label below would be filled with the numbers from
    // before the compaction.
    _invalidateDatabaseStatistics();
    // The database row is in the last section: index 3 of four when a notification feature is
    // enabled, index 2 of three otherwise. This has to agree with numberOfSectionsInTableView.
    const NSInteger section = NotificationsSettingsController::numNotificationFeaturesEnabled() > 0 ? 3 : 2;
    // The table returns a cell only for a row that is on screen. A row scrolled away gets its text
    // from databaseCell when it is next built.
    if (UITableViewCell* cell = tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(0, section).get()))
        cell->textLabel()->setText(_databaseStatsLabelText().get());
}

void VornSettingsController::_compactDatabase(NSObject*) {
    // The row is not touched here. Its new counts come through _databaseDidCompact, which
    // viewDidLoad registers for the compaction notification.
    if (AppController* delegate = AppController_Common::appController())
        delegate->compactDatabase();
}

void VornSettingsController::_resetDatabase(NSObject* sender) {
    // This only asks. The erasing happens in actionSheet_clickedButtonAtIndex, once the
    // destructive button is chosen.
    Ref<UIActionSheet> sheet =
        make<UIActionSheet>(AppLocalizedString(NS("Do you want to completely erase your database from this device?")).get(),
                            this, AppLocalizedString(NS("Cancel")).get(),
                            AppLocalizedString(NS("Reset Database")).get(), nullptr);
    // The field lets the delegate callback tell this sheet from the bookmarklet one, and lets the
    // destructor detach it.
    _confirmResetDatabaseActionSheet = sheet;
    // The tapped button is the anchor of the sheet, so a sender that is not a view shows nothing.
    if (auto* button = cast<UIView>(sender))
        sheet->showFromRect_inView_animated(button->bounds(), button, true);
}

void VornSettingsController::_installSafariBookmarklet(NSObject* sender) {
    // There is no destructive button here; "Go to Safari" is the one ordinary button beside
    // Cancel.
    Ref<UIActionSheet> sheet = make<UIActionSheet>(
        AppLocalizedString(NS("With this bookmarklet, you can send links to Vornix from Safari. To set it up, you'll "
                              "need to go to Safari and do some bookmark manipulation."))
            .get(),
        this, AppLocalizedString(NS("Cancel")).get(), nullptr,
        NSArray::arrayWithObject(AppLocalizedString(NS("Go to Safari")).get()).get());
    _conformInstallSafariBookmarkletActionSheet = sheet;
    if (auto* button = cast<UIView>(sender))
        sheet->showFromRect_inView_animated(button->bounds(), button, true);
}

Ref<NSURL> VornSettingsController::bookmarkletInstallURL() {
    // The whole bookmarklet script travels as the query part of the install page's address, after
    // the question mark.
    return NSURL::URLWithString(
        NSString::stringWithFormat(NS("%@%@?%@"), HelpSiteURL, BookmarkletInstallPath, BookmarkletText).get());
}

void VornSettingsController::forgetActionSheet(Ref<UIActionSheet>& sheet) {
    // The parameter is a reference to the controller's own field, so the field itself is emptied.
    // It must not be null on entry, and the delegate has to be cleared first because dropping the
    // reference may free the sheet.
    sheet->setDelegate(nullptr);
    sheet = nullptr;
}

void VornSettingsController::actionSheet_clickedButtonAtIndex(UIActionSheet* sheet, NSInteger index) {
    // Dismissing the screen can drop the last reference to this controller while the method is
    // still running.
    Ref<VornSettingsController> hold = this;
    if (sheet == _confirmResetDatabaseActionSheet) {
        forgetActionSheet(_confirmResetDatabaseActionSheet);
        // The destructive button has index 0. Any other index, such as Cancel, just forgets the
        // sheet.
        if (index == 0) {
            // The screen is dismissed without animation before the store is reset, so the reset
            // does not start under a settings screen that is still presented.
            if (UIViewController* presenter = presentingViewController())
                presenter->dismissModalViewControllerAnimated(false);
            if (AppController* delegate = AppController_Common::appController())
                delegate->resetLocalDataStore();
        }
    } else if (sheet == _conformInstallSafariBookmarkletActionSheet) {
        // The cancel index is read before the sheet is forgotten, because the field may hold the
        // last reference to it.
        const bool cancelled = index == sheet->cancelButtonIndex();
        forgetActionSheet(_conformInstallSafariBookmarkletActionSheet);
        if (!cancelled)
            UIApplication::sharedApplication()->openURL(bookmarkletInstallURL().get());
    }
}
