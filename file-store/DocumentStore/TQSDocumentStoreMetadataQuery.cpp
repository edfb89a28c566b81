// The metadata query over the cloud documents: while it runs, its first gathering opens the cloud
// scopes to scans and every later update drives a scan, each counted in the update version
// number that clients compare to see the cloud catch up with a change of theirs.
#include <utility>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "foundation/Network/TQNetReachability.h"
#include "platform/Foundation/NSComparisonPredicate.h"
#include "platform/Foundation/NSExpression.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMetadataItem.h"
#include "platform/Foundation/NSNotificationCenter.h"

namespace {

using QueryHandler = void (TQSDocumentStore::*)(NSNotification*);

constexpr std::pair<NSString*, QueryHandler> queryHandlers[] = {
    {NSMetadataQueryDidStartGatheringNotification, &TQSDocumentStore::_metadataQueryDidStartGatheringNotification},
    {NSMetadataQueryGatheringProgressNotification, &TQSDocumentStore::_metadataQueryDidGatheringProgressNotification},
    {NSMetadataQueryDidFinishGatheringNotification, &TQSDocumentStore::_metadataQueryDidFinishGatheringNotification},
    {NSMetadataQueryDidUpdateNotification, &TQSDocumentStore::_metadataQueryDidUpdateNotification},
};

}  // namespace

void TQSDocumentStore::_startMetadataQuery() {
    if (_metadataQuery || !isUbiquityAccessEnabled())
        return;
    if (!_netReachability)
        _netReachability = TQNetReachability::initWithDefaultRoute(true);
    _metadataQuery = make<NSMetadataQuery>();
    _metadataQuery->setSearchScopes(NSArray::arrayWithObject(NSMetadataQueryUbiquitousDocumentsScope).get());
    // "%K like '*'" on the file name: every document.
    _metadataQuery->setPredicate(NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
                                     NSExpression::expressionForKeyPath(NSMetadataItemFSNameKey).get(),
                                     NSExpression::expressionForConstantValue(NS("*")).get(), NSDirectPredicateModifier,
                                     NSLikePredicateOperatorType, 0)
                                     .get());
    for (const auto& [name, handler] : queryHandlers)
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this, [this, handler = handler](NSNotification* note) { (this->*handler)(note); }, name, _metadataQuery.get());
    if (!_metadataQuery->startQuery())
        NSLog(NS("metadata query start failed"));
}

void TQSDocumentStore::_stopMetadataQuery() {
    if (!_metadataQuery)
        return;
    _metadataQuery->stopQuery();
    for (const auto& [name, handler] : queryHandlers)
        NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, name, _metadataQuery.get());
    _metadataInitialScanFinished = false;
    _metadataQuery = nullptr;
    _netReachability = nullptr;
}

void TQSDocumentStore::_metadataQueryDidStartGatheringNotification(NSNotification*) {}

void TQSDocumentStore::_metadataQueryDidGatheringProgressNotification(NSNotification*) {}

void TQSDocumentStore::_metadataQueryDidFinishGatheringNotification(NSNotification*) {
    _metadataInitialScanFinished = true;
    ++_metadataUpdateVersionNumber;
    // The first gathering counts as an update for what waits on one: while scans are deferred the
    // scan below waits too, and with it the flush after a scan, so a wait for a later change could
    // keep them deferred for good.
    _performActions(std::exchange(_afterMetadataUpdateActions, {}));
    scanItemsWithCompletionHandler(nullptr);
}

void TQSDocumentStore::_metadataQueryDidUpdateNotification(NSNotification*) {
    ++_metadataUpdateVersionNumber;
    _performActions(std::exchange(_afterMetadataUpdateActions, {}));
    scanItemsWithCompletionHandler(nullptr);
}

void TQSDocumentStore::_ubiquityAllowedPreferenceChanged(NSNotification*) {
    _stopMetadataQuery();
    _startMetadataQuery();
    _postUbiquityEnabledChangedIfNeeded();
    // A running query's first gathering brings the scan.
    if (!_metadataQuery)
        scanItemsWithCompletionHandler(nullptr);
}

void TQSDocumentStore::_postUbiquityEnabledChangedIfNeeded() {
    bool enabled = isUbiquityAccessEnabled();
    if (enabled == _lastNotifiedUbiquityEnabled)
        return;
    _lastNotifiedUbiquityEnabled = enabled;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(TQSDocumentStoreUbiquityEnabledChangedNotification, this);
}

void TQSDocumentStore::applicationDidEnterBackground() { _stopMetadataQuery(); }

void TQSDocumentStore::applicationWillEnterForegroundWithCompletionHandler(Action action) {
    _startMetadataQuery();
    _postUbiquityEnabledChangedIfNeeded();
    if (_metadataQuery)
        addAfterInitialDocumentScanAction(std::move(action));
    else
        scanItemsWithCompletionHandler(std::move(action));
}
