/*
 * Runs a live search over cloud folders. Starting a query walks the scope folders on a background
 * queue, then hands the watch and the found paths to the run loop that started it, where the
 * results are filled in and the finish notice is posted. From then on the watch's descriptor wakes
 * that run loop, and changes are collected and applied in batches, each followed by one update
 * notice. Results are keyed by path, and the array given to callers is rebuilt from them on
 * demand.
 */
#include "platform/Foundation/NSMetadataQuery.h"

#include <sys/stat.h>

#include <utility>

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/CloudFolderWatch.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/FilePresenterRegistry.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSRunLoopDescriptorSource.h"

VORN_DEFINE_CLASS(NSMetadataQuery, NSObject)

NSMetadataQuery::NSMetadataQuery() : _searchScopes(NSArray::array()) {}

// The descriptor source calls back through a plain pointer to this object, so it must be
// invalidated before the object goes away.
NSMetadataQuery::~NSMetadataQuery() { stopQuery(); }

// Turns the search scopes into folders to walk. A URL scope is used as it is, even when there is
// no cloud container; a scope of any other unknown kind adds nothing.
std::vector<std::string> NSMetadataQuery::scopeFolders() const {
    std::vector<std::string> folders;
    Ref<NSURL> container = NSFileManager::defaultManager()->URLForUbiquityContainerIdentifier(nullptr);
    // The last part is cut off to reach the folder that holds all containers: "/c/one" gives "/c".
    std::string cloud = container ? FileCoordinationPath(container.get()) : "";
    if (!cloud.empty())
        cloud = cloud.substr(0, cloud.rfind('/'));
    for (NSUInteger i = 0; i < _searchScopes->count(); ++i) {
        NSObject* scope = _searchScopes->objectAtIndex(i);
        auto* name = cast<NSString>(scope);
        bool documents = name && name->isEqualToString(NSMetadataQueryUbiquitousDocumentsScope);
        bool data = name && name->isEqualToString(NSMetadataQueryUbiquitousDataScope);
        if (auto* url = cast<NSURL>(scope)) {
            folders.push_back(FileCoordinationPath(url));
        } else if ((documents || data) && !cloud.empty()) {
            // Every container: its documents, or what lies beside them.
            std::vector<std::string> containers;
            CloudFolderWatch::listFolders(cloud, containers);
            for (const std::string& each : containers) {
                if (documents) {
                    folders.push_back(each + "/Documents");
                    continue;
                }
                std::vector<std::string> entries;
                CloudFolderWatch::listFolders(each, entries);
                for (const std::string& entry : entries) {
                    if (entry != each + "/Documents")
                        folders.push_back(entry);
                }
            }
        }
    }
    return folders;
}

// Returns false while the query is already running. After stopQuery it may be started again, with
// scopes and results taken afresh.
bool NSMetadataQuery::startQuery() {
    if (_started && !_stopped)
        return false;
    _started = true;
    _stopped = false;
    _gathering = true;
    _results.clear();
    _resultList = nullptr;
    _runLoop = NSRunLoop::currentRunLoop();
    _roots = scopeFolders();
    // The number tells one start from the next. After start, stop and start again, the first walk
    // still carries 1 while the query is at 2, so its late result is dropped.
    unsigned generation = ++_generation;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(NSMetadataQueryDidStartGatheringNotification, this);
    // The reference keeps the query alive until the walk has reported back. Run loop and roots are
    // copied so that the background block does not read fields that another start could change.
    Ref<NSMetadataQuery> self = this;
    Ref<NSRunLoop> runLoop = _runLoop;
    std::vector<std::string> roots = _roots;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [self, runLoop, roots, generation] {
        auto watch = std::make_shared<CloudFolderWatch>();
        auto items = std::make_shared<std::vector<std::string>>();
        for (const std::string& root : roots)
            watch->walk(root, *items);
        runLoop->performBlock([self, watch, items, generation] {
            // Checked on the run loop, just before use, because the query may have been stopped
            // while the walk was under way.
            if (generation == self->_generation && !self->_stopped)
                self->finishGathering(watch, *items);
        });
    });
    return true;
}

void NSMetadataQuery::adoptWatch(std::shared_ptr<CloudFolderWatch> watch, const std::vector<std::string>& items) {
    // The old source goes first, since it listens on the descriptor of the watch replaced below.
    if (_source) {
        _source->invalidate();
        _source = nullptr;
    }
    _watch = std::move(watch);
    _results.clear();
    for (const std::string& path : items)
        rememberItem(path);
    // Without a descriptor the gathered results still stand, but no updates follow.
    if (_watch->descriptor() >= 0) {
        _source = make<NSRunLoopDescriptorSource>(_watch->descriptor(), NSRunLoopDescriptorReadable,
                                                  [this](NSRunLoopDescriptorSource*, uint32_t) { readEvents(); });
        _runLoop->addDescriptorSource_forMode(_source.get(), NSRunLoopCommonModes);
    }
}

void NSMetadataQuery::finishGathering(std::shared_ptr<CloudFolderWatch> watch, const std::vector<std::string>& items) {
    adoptWatch(std::move(watch), items);
    // Cleared before the notice, so an observer already sees the gathering as over.
    _gathering = false;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(NSMetadataQueryDidFinishGatheringNotification, this);
}

// Does nothing before a start or on a second call. The results stay readable; only the watching
// ends.
void NSMetadataQuery::stopQuery() {
    if (!_started || _stopped)
        return;
    _stopped = true;
    _gathering = false;
    if (_source) {
        _source->invalidate();
        _source = nullptr;
    }
    _watch = nullptr;
}

void NSMetadataQuery::disableUpdates() { ++_updatesDisabled; }

// Calls nest: after two disables only the second enable applies what was collected. An enable
// without a matching disable is ignored.
void NSMetadataQuery::enableUpdates() {
    if (_updatesDisabled > 0 && --_updatesDisabled == 0)
        applyChanges();
}

void NSMetadataQuery::readEvents() {
    if (!_watch)
        return;
    bool overflowed = false;
    // Events are read even while updates are disabled, then wait among the pending changes. A path
    // that changes several times is kept once.
    std::set<std::string> changed = _watch->readChanges(overflowed);
    _pendingChanges.insert(changed.begin(), changed.end());
    // Once set, the need for a rescan stays until applyChanges takes it, even if later reads lose
    // nothing.
    _pendingRescan = _pendingRescan || overflowed;
    if (_updatesDisabled == 0)
        applyChanges();
}

void NSMetadataQuery::applyChanges() {
    if ((_pendingChanges.empty() && !_pendingRescan) || !_watch)
        return;
    // The batch is taken out first, so changes that arrive from here on collect in an empty set
    // for the next one.
    std::set<std::string> changed = std::move(_pendingChanges);
    _pendingChanges.clear();
    if (std::exchange(_pendingRescan, false)) {
        // The kernel dropped events: walk everything again, with a fresh watch.
        changed.clear();
        // The full walk covers whatever the collected paths would have told, which is why they
        // were dropped.
        auto watch = std::make_shared<CloudFolderWatch>();
        std::vector<std::string> items;
        for (const std::string& root : _roots)
            watch->walk(root, items);
        adoptWatch(std::move(watch), items);
    }
    for (const std::string& path : changed) {
        std::string item = CloudFolderWatch::owningItem(path, _roots);
        if (item.empty())
            continue;
        struct stat status;
        if (lstat(item.c_str(), &status) != 0) {
            forgetItemsAt(item);
        } else if (S_ISDIR(status.st_mode) && !CloudFolderWatch::isPackageName(item.substr(item.rfind('/') + 1))) {
            // A folder came (or moved) in: watch it and take its items.
            std::vector<std::string> items;
            // The walk adds to the watch already in use, so later changes inside the new folder
            // are reported too. A folder with a package name skips this and is kept as a single
            // item.
            _watch->walk(item, items);
            for (const std::string& inside : items)
                rememberItem(inside);
        } else {
            rememberItem(item);
        }
    }
    // One notice closes the whole batch, even when no result came or went.
    _resultList = nullptr;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(NSMetadataQueryDidUpdateNotification, this);
}

// Reads the path afresh and replaces its old item. An item that has vanished or no longer fits the
// predicate is dropped, so an edit can remove a result as well as add one.
void NSMetadataQuery::rememberItem(const std::string& path) {
    Ref<NSMetadataItem> item = NSMetadataItem::itemAtPath(path);
    if (item && (!_predicate || _predicate->evaluateWithObject(item.get())))
        _results[path] = std::move(item);
    else
        _results.erase(path);
    _resultList = nullptr;
}

void NSMetadataQuery::forgetItemsAt(const std::string& path) {
    auto first = _results.lower_bound(path);
    auto last = first;
    while (last != _results.end() && FileCoordinationPathContains(path, last->first))
        ++last;
    _results.erase(first, last);
    _resultList = nullptr;
}

// The list follows the order of the paths and is reused until a change clears it. A later change
// builds a new list, so one already handed out keeps its contents.
Ref<NSArray> NSMetadataQuery::results() {
    if (!_resultList) {
        auto list = NSMutableArray::array();
        for (const auto& [path, item] : _results)
            list->addObject(item.get());
        _resultList = list.get();
    }
    return _resultList;
}

NSUInteger NSMetadataQuery::resultCount() { return results()->count(); }

// With three results, 0 to 2 are valid and 3 raises.
NSObject* NSMetadataQuery::resultAtIndex(NSUInteger index) {
    Ref<NSArray> list = results();
    if (index >= list->count())
        NSException::raise(NSRangeException, NS("A metadata query's result index is out of range."));
    return list->objectAtIndex(index);
}
