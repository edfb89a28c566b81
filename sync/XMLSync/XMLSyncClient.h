#pragma once
// Client files: the small property lists with which every syncing device registers, in the
// remote folder, how far it has synced. Each sync writes a new one named
// "<14-digit UTC date>=<client identifier>.client". They come from other devices, so reading one
// checks its size and the types of the keys the sync relies on.
#include "file-store/TQSFileInfo.h"
#include "file-store/TQSFileManager.h"
#include "foundation/Base/TQObject.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"

inline constexpr NSString* XMLSyncClientFileExtension = NS("client");
inline constexpr NSString* XMLSyncClientTailIdentifiersKey = NS("tailIdentifiers");
inline constexpr NSString* XMLSyncClientIdentifierKey = NS("clientIdentifier");
inline constexpr NSString* XMLSyncClientHostIDKey = NS("hostID");
inline constexpr NSString* XMLSyncClientRegistrationDateKey = NS("registrationDate");
inline constexpr NSString* XMLSyncClientLastSyncDateKey = NS("lastSyncDate");
inline constexpr NSString* XMLSyncClientNameKey = NS("name");
inline constexpr NSString* XMLSyncClientChangesNotYetIntegratedKey = NS("syncChangesNotYetIntegrated");
inline constexpr NSString* XMLSyncClientIdentifierPreferenceKey = NS("SyncClientIdentifier");

// A client file larger than this is refused unread.
inline constexpr NSUInteger XMLSyncClientMaximumFileLength = 256 * 1024;

class XMLSyncClient : public TQObject {
    VORN_DECLARE_CLASS(XMLSyncClient)
public:
    // Takes the content from the cache (by the file's name) or reads it through the manager.
    // Code 34 for a file that is too large, not a property-list dictionary, or whose
    // "clientIdentifier" or "tailIdentifiers" is missing or not identifiers; the manager's error
    // when the read fails.
    static Ref<XMLSyncClient> initWithFileInfo_manager_clientInfoCache_error(TQSFileInfo* fileInfo,
                                                                              TQSFileManager* manager,
                                                                              NSDictionary* cache,
                                                                              Ref<NSError>* outError);

    NSString* identifier() const { return _identifier; }
    TQSFileInfo* fileInfo() const { return _fileInfo; }
    NSArray* tailIdentifiers() const { return _tailIdentifiers; }
    NSDictionary* propertyList() const { return _plist; }
    // Dates of another type read as none.
    NSDate* registrationDate() const;
    NSDate* lastSyncDate() const;
    // "Unnamed" when the content has no name.
    Ref<NSString> name() const;

    // Stores the content under the file's name.
    void addCacheEntry(NSMutableDictionary* cache);
    // Whether the client has a last sync date and it is not later than the date.
    bool lastSyncDatePastLimitDate(NSDate* limitDate) const;
    // Ascending by last sync date; a missing date sorts first.
    NSComparisonResult compareByLastSyncDate(XMLSyncClient* other) const;
    Ref<NSString> shortDescription() override;

private:
    Ref<TQSFileInfo> _fileInfo;
    Ref<NSDictionary> _plist;
    Ref<NSString> _identifier;
    Ref<NSArray> _tailIdentifiers;
};

// The cache key of a client file: the last path component of its URL.
Ref<NSString> XMLSyncClientCacheKeyForURL(NSURL* url);

// The new client state for the tails: identifier and registration date carried over from the
// previous state, the device's keys unless minimal.
Ref<NSMutableDictionary> XMLSyncClientPropertyList(NSArray* tailIdentifiers, NSDictionary* previousState,
                                                   bool minimal);
// "<date>=<client identifier>.client" for the state's last sync date (now when it has none).
Ref<NSString> XMLSyncClientFileName(NSDictionary* state);
// This device's host identifier: a UUID string kept in a file of the application's container,
// made once per process.
NSString* XMLSyncClientHostIdentifier();
bool XMLSyncClientHostIdentifierMatches(NSDictionary* state);
TQPreference* XMLSyncClientIdentifierPreference();

// The sync clock: now (or the date of the environment variable "XMLSynchronizerSyncDate", read
// once) plus the interval.
Ref<NSDate> XMLSynchronizerDateWithTimeIntervalSinceNow(NSTimeInterval interval);
