/*
 * Turns a client's status property list into an XMLSyncClient, and builds such a list for the
 * device it runs on. Reading takes a dictionary from the caller's cache or loads the file, and
 * checks size, identifier and tails before any object is made from file data. Writing carries
 * identity and registration date over from the previous state, stamps the sync date, and may add
 * device details; the file name is then derived from the finished dictionary. The host identifier
 * lives in a file and is loaded once per process, and the sync dates written come from a clock
 * that an environment variable can hold still.
 */
#include "sync/XMLSync/XMLSyncClient.h"

#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSFileManager+Extensions.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "sync/XMLData/XMLTransaction.h"
#include "sync/XMLSync/XMLSyncErrors.h"

VORN_DEFINE_CLASS(XMLSyncClient, TQObject)

namespace {

// Identifiers are short random texts; anything longer than this is not one of ours.
constexpr NSUInteger maximumIdentifierLength = 64;

// Rejects a missing object, a value of another type and an empty string as well as a malformed
// one. The limit is inclusive: 64 characters pass, 65 fail before the syntax check is reached.
bool isIdentifier(NSObject* object) {
    auto* string = cast<NSString>(object);
    return string && string->length() && string->length() <= maximumIdentifierLength &&
           XMLTransactionCheckIdentifier(string, nullptr);
}

// An empty array passes, so a client without tails is still valid; a missing or non-array value
// fails, as does a single bad element.
bool isIdentifierArray(NSObject* object) {
    auto* array = cast<NSArray>(object);
    if (!array)
        return false;
    for (const id& item : *array)
        if (!isIdentifier(item))
            return false;
    return true;
}

// Fills the error under the one code shared by all content failures; only the suggestion text
// tells them apart. Callers that return a pointer ignore the false and return null themselves.
bool fillUnreadable(Ref<NSError>* outError, NSString* suggestion) {
    XMLDataFillError(outError, XMLSyncErrorCannotSynchronize, NS("Cannot synchronize."), suggestion);
    return false;
}

bool fillTooLarge(Ref<NSError>* outError, NSURL* url) {
    return fillUnreadable(outError, NSString::stringWithFormat(
                                        XMLDataLocalizedString(NS("Client status plist at %@ is larger than %u bytes.")),
                                        url, XMLSyncClientMaximumFileLength));
}

// The content of a client file, checked: a dictionary whose identifier and tails are identifiers.
Ref<NSDictionary> checkedClientPropertyList(NSData* data, NSURL* url, Ref<NSError>* outError) {
    // The size is tested on the bytes really read, since the file may have grown after its info
    // was taken.
    if (data->length() > XMLSyncClientMaximumFileLength) {
        fillTooLarge(outError, url);
        return nullptr;
    }
    Ref<NSError> parseError;
    id plist = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, &parseError);
    auto* dictionary = cast<NSDictionary>(plist);
    if (!dictionary) {
        // Parsing can succeed and still give an array or a string; there is then no parse error to
        // quote, so a fixed reason stands in.
        Ref<NSString> reason = parseError ? parseError->localizedDescription() : Ref<NSString>(NS("not a dictionary"));
        fillUnreadable(outError,
                       NSString::stringWithFormat(
                           XMLDataLocalizedString(NS("Unable to build client status plist from data at %@: %@")), url,
                           reason));
        return nullptr;
    }
    if (!isIdentifier(dictionary->objectForKey(XMLSyncClientIdentifierKey))) {
        fillUnreadable(outError,
                       NSString::stringWithFormat(XMLDataLocalizedString(NS("No client identifier in %@")), url));
        return nullptr;
    }
    // Identifier and tails are the only entries checked here. Name and dates may be absent or of
    // the wrong type, which is why their accessors cast on each read and cope with null.
    if (!isIdentifierArray(dictionary->objectForKey(XMLSyncClientTailIdentifiersKey))) {
        NSLog(NS("No tail identifiers in %@: %@"), url, dictionary);
        fillUnreadable(outError, XMLDataLocalizedString(NS("Tail identifiers not found in client plist.")));
        return nullptr;
    }
    return dictionary;
}

// Answers from uname(): the machine field for "hw.model", the kernel release for any other name.
// An empty result means uname() failed, and addDeviceKeys handles that case for each key.
std::string systemValue(const char* name) {
    utsname names{};
    if (uname(&names) != 0)
        return {};
    if (std::string(name) == "hw.model")
        return names.machine;
    return names.release;
}

Ref<NSString> deviceName() {
    // The buffer starts zeroed and its last byte is withheld from gethostname, so a name cut off
    // at 255 characters still ends in a null byte.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0])
        return NS("Unknown");
    return NSString::stringWithUTF8String(name);
}

// Adds descriptive entries to a state under construction. None of them is needed to read the file
// back: the check on reading looks at identifier and tails alone.
void addDeviceKeys(NSMutableDictionary* state) {
    state->setObject_forKey(deviceName(), XMLSyncClientNameKey);
    NSBundle* bundle = NSBundle::mainBundle();
    NSString* bundleIdentifier = bundle ? bundle->bundleIdentifier() : nullptr;
    // A bundle without an identifier is recorded by its path, so the key is missing only when
    // there is no main bundle.
    if (bundleIdentifier && bundleIdentifier->length())
        state->setObject_forKey(bundleIdentifier, NS("bundleIdentifier"));
    else if (bundle)
        state->setObject_forKey(bundle->bundlePath(), NS("bundleIdentifier"));
    auto* version = bundle ? cast<NSString>(bundle->objectForInfoDictionaryKey(NS("CFBundleVersion"))) : nullptr;
    if (version && version->length())
        state->setObject_forKey(version, NS("bundleVersion"));
    TQVersionNumber* system = TQVersionNumber::userVisibleOperatingSystemVersionNumber();
    NSString* systemVersion = system ? system->cleanVersionString() : NS("");
    state->setObject_forKey(systemVersion, NS("OSVersionNumber"));
    std::string osVersion = systemValue("kern.osversion");
    // Without a kernel release the user-visible version is stored again, so OSVersion is always
    // set; the hardware model, which has no substitute, is left out when unknown.
    state->setObject_forKey(osVersion.empty() ? Ref<NSString>(systemVersion) : NSString::stringWithUTF8String(osVersion),
                            NS("OSVersion"));
    std::string model = systemValue("hw.model");
    if (!model.empty())
        state->setObject_forKey(NSString::stringWithUTF8String(model), NS("HardwareModel"));
    long cpus = sysconf(_SC_NPROCESSORS_CONF);
    if (cpus < 0)
        perror("sysctl");
    // The count is stored as text, not as a number. A failed sysconf is recorded as 4294967295, so
    // the key is present either way.
    state->setObject_forKey(NSString::stringWithFormat(NS("%u"), cpus < 0 ? 0xffffffffu : static_cast<uint32_t>(cpus)),
                            NS("HardwareCPUCount"));
}

// Holds the date given in the environment, or null when the variable is unset and real time
// applies. It is read in the constructor, so later changes to the variable have no effect on an
// existing clock.
struct SyncClock {
    Ref<NSDate> fixedDate;
    SyncClock() {
        if (const char* text = std::getenv("XMLSynchronizerSyncDate"))
            fixedDate = NSDate_TQExtensions::initWithXMLString(NSString::stringWithUTF8String(text));
    }
};

}  // namespace

// Returns null with outError filled when the file is too large, unreadable or malformed. A
// dictionary found in the cache skips the size limit, the read and the content check, so a cache
// must hold only entries that have passed them, such as those addCacheEntry stores.
Ref<XMLSyncClient> XMLSyncClient::initWithFileInfo_manager_clientInfoCache_error(TQSFileInfo* fileInfo,
                                                                                  TQSFileManager* manager,
                                                                                  NSDictionary* cache,
                                                                                  Ref<NSError>* outError) {
    NSURL* url = fileInfo->originalURL();
    Ref<NSString> key = XMLSyncClientCacheKeyForURL(url);
    Ref<NSDictionary> plist = cache ? cast<NSDictionary>(cache->objectForKey(key)) : nullptr;
    if (!plist) {
        // Tested before reading so that an oversized file is never loaded into memory.
        if (fileInfo->size() > static_cast<int64_t>(XMLSyncClientMaximumFileLength)) {
            fillTooLarge(outError, url);
            return nullptr;
        }
        Ref<NSData> data = manager->dataWithContentsOfURL_error(url, outError);
        if (!data)
            return nullptr;
        plist = checkedClientPropertyList(data, url, outError);
        if (!plist)
            return nullptr;
    }
    Ref<XMLSyncClient> client = make<XMLSyncClient>();
    client->_fileInfo = fileInfo;
    client->_plist = cast<NSDictionary>(plist->copy());
    client->_identifier = cast<NSString>(plist->objectForKey(XMLSyncClientIdentifierKey));
    client->_tailIdentifiers = cast<NSArray>(plist->objectForKey(XMLSyncClientTailIdentifiersKey));
    return client;
}

NSDate* XMLSyncClient::registrationDate() const {
    return cast<NSDate>(_plist->objectForKey(XMLSyncClientRegistrationDateKey));
}

NSDate* XMLSyncClient::lastSyncDate() const { return cast<NSDate>(_plist->objectForKey(XMLSyncClientLastSyncDateKey)); }

// Gives a usable label in every case: a missing, empty or non-string name becomes "Unnamed".
Ref<NSString> XMLSyncClient::name() const {
    auto* name = cast<NSString>(_plist->objectForKey(XMLSyncClientNameKey));
    return name && name->length() ? Ref<NSString>(name) : Ref<NSString>(NS("Unnamed"));
}

// Stores the dictionary under the key that the initializer looks up, so passing this cache in next
// time avoids reading the same file again.
void XMLSyncClient::addCacheEntry(NSMutableDictionary* cache) {
    cache->setObject_forKey(_plist, XMLSyncClientCacheKeyForURL(_fileInfo->originalURL()));
}

// The limit itself counts as past: a client last synced exactly at limitDate gives true. One
// without a sync date gives false, so it is never reported as expired here.
bool XMLSyncClient::lastSyncDatePastLimitDate(NSDate* limitDate) const {
    NSDate* date = lastSyncDate();
    return date && date->compare(limitDate) != NSOrderedDescending;
}

// Orders from the oldest sync to the newest. Clients without a date come before all dated ones and
// are equal to each other, which keeps the order consistent for sorting.
NSComparisonResult XMLSyncClient::compareByLastSyncDate(XMLSyncClient* other) const {
    NSDate* mine = lastSyncDate();
    NSDate* theirs = other->lastSyncDate();
    if (!mine)
        return theirs ? NSOrderedAscending : NSOrderedSame;
    if (!theirs)
        return NSOrderedDescending;
    return mine->compare(theirs);
}

Ref<NSString> XMLSyncClient::shortDescription() {
    return NSString::stringWithFormat(NS("<%@:%p %@>"), objectClass()->name(), static_cast<const void*>(this),
                                      _fileInfo->originalURL());
}

// Uses only the last path component, so the same file reached through another folder or server
// address finds its entry, and equal names in different folders share one. A null URL or path
// gives the empty string.
Ref<NSString> XMLSyncClientCacheKeyForURL(NSURL* url) {
    NSString* path = url ? url->path() : nullptr;
    return path ? lastPathComponent(path) : NSString::string();
}

TQPreference* XMLSyncClientIdentifierPreference() {
    static TQPreference* const preference = TQPreference::preferenceForKey(XMLSyncClientIdentifierPreferenceKey);
    return preference;
}

// Builds the state to publish for this device. Passing the previous state keeps the client's
// identifier and registration date; passing null registers with the identifier from the
// preferences and the current date. A minimal state leaves out the device details but has
// everything the reader checks.
Ref<NSMutableDictionary> XMLSyncClientPropertyList(NSArray* tailIdentifiers, NSDictionary* previousState,
                                                   bool minimal) {
    Ref<NSMutableDictionary> state = NSMutableDictionary::dictionary();
    // Null tails become an empty array, because a file without the array would be refused on
    // reading.
    state->setObject_forKey(tailIdentifiers ? Ref<NSArray>(tailIdentifiers) : NSArray::array(),
                            XMLSyncClientTailIdentifiersKey);
    Ref<NSString> identifier;
    if (previousState) {
        identifier = cast<NSString>(previousState->objectForKey(XMLSyncClientIdentifierKey));
        if (!identifier) {
            NSLog(NS("Non-nil client has nil identifier: %@"), previousState);
            // This replacement goes only into the returned state and is not saved in the
            // preference, so the caller must keep the state for the identifier to last.
            identifier = TQXMLCreateRandomIdentifier();
        }
    } else {
        identifier = XMLSyncClientIdentifierPreference()->stringValue();
        if (!identifier || !identifier->length()) {
            identifier = TQXMLCreateRandomIdentifier();
            // Saved on first use so that later registrations without a previous state get the same
            // identifier.
            XMLSyncClientIdentifierPreference()->setStringValue(identifier);
        }
    }
    state->setObject_forKey(identifier, XMLSyncClientIdentifierKey);
    state->setObject_forKey(XMLSyncClientHostIdentifier(), XMLSyncClientHostIDKey);
    // One date serves both keys, so on a first registration the registration and last sync dates
    // are exactly equal.
    Ref<NSDate> now = XMLSynchronizerDateWithTimeIntervalSinceNow(0);
    auto* registered = previousState ? cast<NSDate>(previousState->objectForKey(XMLSyncClientRegistrationDateKey))
                                     : nullptr;
    state->setObject_forKey(registered ? Ref<NSDate>(registered) : now, XMLSyncClientRegistrationDateKey);
    state->setObject_forKey(now, XMLSyncClientLastSyncDateKey);
    if (!minimal)
        addDeviceKeys(state);
    return state;
}

// Gives "DATE=IDENTIFIER.EXTENSION". Since the sync date is part of the name, syncing at a new
// date yields a new name, and with it a new cache key. The state must already hold an identifier.
Ref<NSString> XMLSyncClientFileName(NSDictionary* state) {
    auto* date = cast<NSDate>(state->objectForKey(XMLSyncClientLastSyncDateKey));
    Ref<NSString> dateString = XMLTransaction::stringForTransactionDate(date ? Ref<NSDate>(date) : NSDate::date());
    return NSString::stringWithFormat(NS("%@=%@.%@"), dateString, state->objectForKey(XMLSyncClientIdentifierKey),
                                      XMLSyncClientFileExtension);
}

namespace {

// A random (version 4) UUID in the platform's upper-case text form.
Ref<NSString> newUUIDString() {
    unsigned char bytes[16] = {};
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted; only bytes received move the
    // position, and the next round asks for the rest.
    while (filled < sizeof bytes) {
        ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got > 0)
            filled += static_cast<size_t>(got);
    }
    // Puts version 4 in the high half of byte 6 and the variant in the top two bits of byte 8,
    // leaving the other bits random: 0xAB becomes 0x4B, and 0xFF becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    // 32 hex digits, 4 hyphens and the terminating null make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return NSString::stringWithUTF8String(text);
}

// Returns null for an empty file too, but without setting an error, so the caller replaces such a
// file without logging anything. The content is used as it stands, with no trimming of spaces or
// line ends.
Ref<NSString> readIdentifierFile(NSString* path, Ref<NSError>* outError) {
    Ref<NSData> data = NSData::dataWithContentsOfFile_options_error(path, 0, outError);
    if (!data)
        return nullptr;
    Ref<NSString> text = NSString::stringWithUTF8String(
        std::string_view(reinterpret_cast<const char*>(data->bytes()), data->length()));
    return text && text->length() ? text : nullptr;
}

// The file that keeps the host identifier.
NSString* const hostIdentifierFileName = NS("SyncClientIdentifier");

// Looks in the caches folder first, then, if the system version test allows, in Private Documents.
// When neither has an identifier, a new one is written to the path tried last, as path is
// reassigned on the way.
Ref<NSString> loadHostIdentifier() {
    NSBundle* bundle = NSBundle::mainBundle();
    NSString* bundleIdentifier = bundle ? bundle->bundleIdentifier() : nullptr;
    Ref<NSString> path = stringByAppendingPathComponent(
        stringByAppendingPathComponent(ApplicationContainerPath(ApplicationContainerFolder::Caches),
                                       bundleIdentifier ? bundleIdentifier : NS("")),
        hostIdentifierFileName);
    Ref<NSError> error;
    Ref<NSString> identifier = readIdentifierFile(path, &error);
    if (!identifier && TQVersionNumber::isOperatingSystemiOS50OrLater()) {
        path = stringByAppendingPathComponent(
            stringByAppendingPathComponent(
                stringByAppendingPathComponent(ApplicationContainerPath(ApplicationContainerFolder::Root), NS("Library")),
                NS("Private Documents")),
            hostIdentifierFileName);
        // Clears the failure of the first lookup, so what is logged below concerns the last path
        // only.
        error = nullptr;
        identifier = readIdentifierFile(path, &error);
    }
    if (identifier)
        return identifier;
    // Code 260 in the Cocoa domain means that the file does not exist, the normal case on a first
    // run, so it is not logged.
    if (error && !(error->domain()->isEqualToString(NSCocoaErrorDomain) && error->code() == 260))
        NSLog(NS("Error reading UUID file: %@"), toPropertyList(error));
    identifier = newUUIDString();
    error = nullptr;
    std::string text = identifier->UTF8String();
    // The folder must exist before the write, and a failure there skips the write. Writing
    // atomically keeps a half-written identifier from being read later.
    if (!NSFileManager::defaultManager()->createDirectoryAtPath_withIntermediateDirectories_attributes_error(
            stringByDeletingLastPathComponent(path), true, nullptr, &error) ||
        !NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size()))
             ->writeToFile_options_error(path, NSDataWritingAtomic, &error)) {
        NSLog(NS("Error persisting UUID :%@"), toPropertyList(error));
        // The identifier still serves this process, but the next one will not find it and will
        // make another, so states written now will no longer match this host.
        return identifier;
    }
    // A copy of this file restored on another machine would make it pass for this one.
    if (!addExcludedFromBackupAttributeToItemAtPath_error(NSFileManager::defaultManager(), path, &error))
        NSLog(NS("Error excluding UUID file from backup: %@"), toPropertyList(error));
    return identifier;
}

}  // namespace

NSString* XMLSyncClientHostIdentifier() {
    // Initialized once, even with several threads calling, so the file is read or created a single
    // time. The reference is leaked on purpose: callers get a plain pointer that stays valid until
    // the process ends.
    static NSString* const identifier = [] { return loadHostIdentifier().leakRef(); }();
    return identifier;
}

// Tells whether a state was written on this host. A null state, or one without a host entry, does
// not match.
bool XMLSyncClientHostIdentifierMatches(NSDictionary* state) {
    auto* host = state ? cast<NSString>(state->objectForKey(XMLSyncClientHostIDKey)) : nullptr;
    return host && host->isEqualToString(XMLSyncClientHostIdentifier());
}

// The clock is set up on the first call and kept. With a fixed date, an interval of 0 gives that
// same date every time and 60 gives one minute after it, however much real time has passed.
Ref<NSDate> XMLSynchronizerDateWithTimeIntervalSinceNow(NSTimeInterval interval) {
    static const SyncClock clock;
    return clock.fixedDate ? clock.fixedDate->dateByAddingTimeInterval(interval)
                           : NSDate::dateWithTimeIntervalSinceNow(interval);
}
