#pragma once
// A live search of the simulated cloud's containers: the items of its search scopes that match
// its predicate. Started on a thread with a run loop, it gathers on a worker, then posts its
// notifications and changes its results on that thread: the did-start-gathering notification at
// once, did-finish-gathering with the first results, and did-update after each batch of changes
// the inotify watch reports, each item re-read alone. While updates are disabled, changes wait.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMetadataItem.h"
#include "platform/Foundation/NSPredicate.h"

class CloudFolderWatch;
class NSRunLoop;
class NSRunLoopDescriptorSource;

inline constexpr NSString* NSMetadataQueryUbiquitousDocumentsScope = NS("NSMetadataQueryUbiquitousDocumentsScope");
inline constexpr NSString* NSMetadataQueryUbiquitousDataScope = NS("NSMetadataQueryUbiquitousDataScope");
inline constexpr NSString* NSMetadataQueryDidStartGatheringNotification = NS("NSMetadataQueryDidStartGatheringNotification");
// Never posted here: gathering the simulated cloud ends in one step.
inline constexpr NSString* NSMetadataQueryGatheringProgressNotification = NS("NSMetadataQueryGatheringProgressNotification");
inline constexpr NSString* NSMetadataQueryDidFinishGatheringNotification = NS("NSMetadataQueryDidFinishGatheringNotification");
inline constexpr NSString* NSMetadataQueryDidUpdateNotification = NS("NSMetadataQueryDidUpdateNotification");

class NSMetadataQuery : public NSObject {
    VORN_DECLARE_CLASS(NSMetadataQuery)
public:
    NSMetadataQuery();
    ~NSMetadataQuery() override;

    // Null matches every item.
    void setPredicate(NSPredicate* predicate) { _predicate = predicate; }
    NSPredicate* predicate() const { return _predicate; }
    // The two ubiquitous scopes (every container's "Documents" folder, or the rest of each
    // container) or folders given as file URLs.
    void setSearchScopes(NSArray* scopes) { _searchScopes = scopes; }
    NSArray* searchScopes() const { return _searchScopes; }

    // False when the query was started already.
    bool startQuery();
    void stopQuery();
    bool isStarted() const { return _started; }
    bool isGathering() const { return _gathering; }
    bool isStopped() const { return _stopped; }

    // Nested: updates resume once every disable has been matched.
    void disableUpdates();
    void enableUpdates();

    // The matching items in the order of their paths.
    NSUInteger resultCount();
    NSObject* resultAtIndex(NSUInteger index);
    Ref<NSArray> results();

private:
    std::vector<std::string> scopeFolders() const;
    // Takes the watch and the items it found as the results, hearing its events from now on.
    void adoptWatch(std::shared_ptr<CloudFolderWatch> watch, const std::vector<std::string>& items);
    void finishGathering(std::shared_ptr<CloudFolderWatch> watch, const std::vector<std::string>& items);
    void readEvents();
    void applyChanges();
    void rememberItem(const std::string& path);
    void forgetItemsAt(const std::string& path);

    Ref<NSPredicate> _predicate;
    Ref<NSArray> _searchScopes;
    bool _started = false;
    bool _gathering = false;
    bool _stopped = false;
    NSUInteger _updatesDisabled = 0;
    unsigned _generation = 0;
    Ref<NSRunLoop> _runLoop;
    std::vector<std::string> _roots;
    std::shared_ptr<CloudFolderWatch> _watch;
    Ref<NSRunLoopDescriptorSource> _source;
    std::set<std::string> _pendingChanges;
    bool _pendingRescan = false;
    std::map<std::string, Ref<NSMetadataItem>> _results;
    Ref<NSArray> _resultList;
};
