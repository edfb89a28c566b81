/*
 * Answers settings lookups from three dictionaries in a fixed order: command-line arguments,
 * stored values, registered defaults. A stored change edits _values and sets _unwritten under
 * _lock, then calls persist() for the file and announceChange() for the observers, both after
 * _lock is released. Two mutexes divide the work: _writeLock admits one file writer, while _lock
 * guards the dictionaries and the flag. Code that needs both takes _writeLock first, and must not
 * wait for it while holding _lock. A UserDefaultsWriteBatch turns persist() off for its own thread
 * and leaves the write to commit().
 */
#include "platform/Foundation/NSUserDefaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/FileMoveAside.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/OpenStepPropertyList.h"
#include "platform/Foundation/UserDefaultsWriteBatch.h"

VORN_DEFINE_CLASS(NSUserDefaults, NSObject)

namespace {

// "-name value" pairs; a value in the text property-list form is read as one, any other stays text.
Ref<NSDictionary> argumentDomain(NSArray* arguments) {
    Ref<NSMutableDictionary> domain = NSMutableDictionary::dictionary();
    NSUInteger count = arguments ? arguments->count() : 0;
    // The bound is index + 1 < count because count is unsigned and count - 1 would wrap for an
    // empty list. It also drops a final name that has no value after it.
    for (NSUInteger index = 0; index + 1 < count; ++index) {
        auto* argument = cast<NSString>(arguments->objectAtIndex(index));
        if (!argument || argument->length() < 2 || argument->characterAtIndex(0) != '-' ||
            argument->characterAtIndex(1) == '-')
            continue;
        // The increment consumes the value, so in "-Number -1" the "-1" becomes the value of
        // Number and is not read as another name.
        auto* text = cast<NSString>(arguments->objectAtIndex(++index));
        if (!text)
            continue;
        id value;
        try {
            value = propertyListFromOpenStepText(text);
        } catch (const NSException&) {
        }
        domain->setObject_forKey(value ? value : id(text), argument->substringFromIndex(1));
    }
    return domain;
}

Ref<NSArray> processArguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Ref<NSMutableArray> arguments = NSMutableArray::array();
    // For the bytes app\0-A\0b\0 the start moves through 0, 4 and 7, then reaches 9, the size, and
    // the loop ends. A file that cannot be opened gives no bytes and so no arguments.
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        if (Ref<NSString> argument = NSString::stringWithUTF8String(bytes.substr(start, end - start)))
            arguments->addObject(argument);
        start = end + 1;
    }
    // The first is the program itself.
    return arguments->count() > 0 ? arguments->subarrayWithRange(NSMakeRange(1, arguments->count() - 1)) : arguments;
}

// The defaults whose writes this thread's innermost UserDefaultsWriteBatch holds back.
thread_local NSUserDefaults* batchedDefaults = nullptr;

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, int& error) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return false;
    }
    uint8_t buffer[16384];
    ssize_t got;
    while ((got = ::read(descriptor, buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Saved before close(), which may set errno itself.
            error = errno;
            ::close(descriptor);
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(descriptor);
    return true;
}

}  // namespace

NSUserDefaults::NSUserDefaults() = default;

NSUserDefaults::NSUserDefaults(NSString* path, NSArray* arguments)
    : _path(path), _arguments(argumentDomain(arguments)) {
    if (_path)
        readFile();
}

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
    // The initializer runs once even when threads race to the first call. leakRef() gives up the
    // only owner, so the object is not destroyed at exit and late callers can still use it.
    static NSUserDefaults* const shared = [] {
        Ref<NSError> error;
        Ref<NSString> folder = ApplicationContainerDirectory(ApplicationContainerFolder::Preferences, &error);
        if (!folder)
            NSLog(NS("NSUserDefaults: preferences are kept in memory only: %@"), error);
        NSString* identifier = NSBundle::mainBundle()->bundleIdentifier();
        Ref<NSString> file = NSString::stringWithFormat(NS("%@.plist"), identifier ? identifier : NS("vornix"));
        return make<NSUserDefaults>(folder ? stringByAppendingPathComponent(folder, file).get() : nullptr,
                                    processArguments())
            .leakRef();
    }();
    return shared;
}

void NSUserDefaults::readFile() {
    std::string path = _path->UTF8String();
    std::vector<uint8_t> bytes;
    int error = 0;
    Ref<NSString> problem;
    if (!readWholeFile(path, bytes, error)) {
        // No file yet is the normal state of a first launch: _values stays empty and nothing is
        // logged or moved.
        if (error == ENOENT)
            return;
        problem = NSString::stringWithUTF8String(strerror(error));
    } else {
        Ref<NSError> parseError;
        id contents = NSPropertyListSerialization::propertyListWithData_options_format_error(
            make<NSData>(std::move(bytes)), 0, nullptr, &parseError);
        if (auto* dictionary = cast<NSDictionary>(contents)) {
            _values = NSMutableDictionary::dictionaryWithDictionary(dictionary);
            return;
        }
        // Covers content that parses to something else, such as an array, as well as a null result
        // that came without an error to describe.
        if (contents || !parseError)
            problem = NS("it holds no dictionary");
        else
            problem = parseError->localizedDescription();
    }
    // Moving the file frees its path, so the next write creates a new file and the damaged one
    // stays available.
    Ref<NSString> aside = moveFileAside(path);
    NSLog(NS("NSUserDefaults: cannot read the preferences in %@ (%@); kept as %@, starting from the registered "
             "defaults"),
          _path, problem, aside ? aside.get() : NS("(could not be moved)"));
}

Ref<NSObject> NSUserDefaults::objectForKey(NSString* key) {
    // The result is turned into a Ref before the guard is released, so it stays alive if another
    // thread replaces the value straight afterwards.
    std::lock_guard guard(_lock);
    if (NSObject* value = _arguments->objectForKey(key))
        return value;
    if (NSObject* value = _values->objectForKey(key))
        return value;
    return _registered->objectForKey(key);
}

void NSUserDefaults::setObject_forKey(NSObject* value, NSString* key) {
    if (!value) {
        removeObjectForKey(key);
        return;
    }
    // Checked before anything changes, against the same XML format that writeUnwritten() uses, so
    // a rejected value leaves the dictionary, the flag and the file as they were.
    if (!NSPropertyListSerialization::propertyList_isValidForFormat(value, NSPropertyListXMLFormat_v1_0))
        NSException::raise_format(NSInvalidArgumentException,
                                  NS("NSUserDefaults: %@ for the key \"%@\" is not a property list"), value, key);
    {
        std::lock_guard guard(_lock);
        // A copy is stored, so a caller that later changes its own mutable string cannot alter the
        // setting without a write and a notification.
        _values->setObject_forKey(value->copy(), key);
        _unwritten = true;
    }
    persist();
    announceChange();
}

void NSUserDefaults::removeObjectForKey(NSString* key) {
    {
        std::lock_guard guard(_lock);
        // Looks at stored values alone: a key known just from the arguments or the registered
        // defaults causes no write and no notification.
        if (!_values->objectForKey(key))
            return;
        _values->removeObjectForKey(key);
        _unwritten = true;
    }
    persist();
    announceChange();
}

void NSUserDefaults::removeApplicationDomain() {
    {
        std::lock_guard guard(_lock);
        if (_values->count() == 0)
            return;
        _values = NSMutableDictionary::dictionary();
        _unwritten = true;
    }
    persist();
    announceChange();
}

Ref<NSDictionary> NSUserDefaults::dictionaryRepresentation() {
    std::lock_guard guard(_lock);
    // Filled from the weakest domain to the strongest, since later entries replace earlier ones
    // with the same key. This must stay the reverse of the search order in objectForKey().
    Ref<NSMutableDictionary> all = NSMutableDictionary::dictionaryWithDictionary(_registered);
    all->addEntriesFromDictionary(_values);
    all->addEntriesFromDictionary(_arguments);
    return all;
}

bool NSUserDefaults::boolForKey(NSString* key) {
    Ref<NSObject> value = objectForKey(key);
    if (auto* number = cast<NSNumber>(value))
        return number->boolValue();
    if (auto* string = cast<NSString>(value))
        return string->boolValue();
    return false;
}

void NSUserDefaults::setBool_forKey(bool value, NSString* key) { setObject_forKey(NSNumber::numberWithBool(value), key); }

void NSUserDefaults::registerDefaults(NSDictionary* defaults) {
    {
        std::lock_guard guard(_lock);
        // _unwritten is left alone, so registered values do not reach the file and have to be
        // registered again in each process.
        _registered->addEntriesFromDictionary(defaults);
    }
    announceChange();
}

Ref<NSDictionary> NSUserDefaults::volatileDomainForName(NSString* name) {
    std::lock_guard guard(_lock);
    // _registered can still grow, so the caller gets a copy. _arguments is fixed after
    // construction and is returned as it is.
    if (name && name->isEqual(NSRegistrationDomain))
        return NSDictionary::dictionaryWithDictionary(_registered);
    if (name && name->isEqual(NSArgumentDomain))
        return _arguments;
    return NSDictionary::dictionary();
}

bool NSUserDefaults::synchronize() {
    if (!_path)
        return true;
    // Waits for a writer in progress, where persist() would leave. It does not look at
    // batchedDefaults, so a call inside a batch writes at once.
    std::lock_guard writer(_writeLock);
    return writeUnwritten();
}

// A thread that finds the file being written leaves its change to the writer, which looks for
// unwritten changes once more after it has let go of the file.
void NSUserDefaults::persist() {
    // The batch pointer is per thread. A change made on another thread is still written, and that
    // write takes the whole of _values, including what the batch has changed so far.
    if (!_path || batchedDefaults == this)
        return;
    for (;;) {
        std::unique_lock writer(_writeLock, std::try_to_lock);
        if (!writer.owns_lock())
            return;
        bool written = writeUnwritten();
        writer.unlock();
        // Looks again after letting go of _writeLock. Another thread may have set _unwritten after
        // writeUnwritten() saw it clear, failed the try_lock and left; without this check its
        // change would wait for the next one. A failed write ends the loop, which would otherwise
        // spin on a broken disk.
        std::lock_guard guard(_lock);
        if (!written || !_unwritten)
            return;
    }
}

// Called with _writeLock held.
bool NSUserDefaults::writeUnwritten() {
    for (;;) {
        Ref<NSDictionary> snapshot;
        {
            std::lock_guard guard(_lock);
            if (!_unwritten)
                return true;
            // Copied under _lock so that the slow serializing and disk work below runs without
            // blocking readers.
            snapshot = NSDictionary::dictionaryWithDictionary(_values);
            // Cleared before the write, not after it: a change that arrives during the write sets
            // the flag again and the loop makes another pass. Clearing it afterwards would lose
            // that change.
            _unwritten = false;
        }
        Ref<NSError> error;
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            snapshot, NSPropertyListXMLFormat_v1_0, 0, &error);
        if (!data || !data->writeToFile_options_error(_path, NSDataWritingAtomic, &error)) {
            NSLog(NS("NSUserDefaults: cannot write the preferences to %@: %@"), _path, error);
            std::lock_guard guard(_lock);
            _unwritten = true;
            return false;
        }
    }
}

UserDefaultsWriteBatch::UserDefaultsWriteBatch(NSUserDefaults* defaults)
    : _defaults(defaults), _enclosing(batchedDefaults) {
    // _enclosing keeps the previous pointer, so batches form a stack and must end on the thread
    // that began them, in reverse order.
    batchedDefaults = defaults;
}

UserDefaultsWriteBatch::~UserDefaultsWriteBatch() {
    if (!_ended)
        (void)commit();
}

bool UserDefaultsWriteBatch::commit() {
    // Set first so that the destructor does not commit a second time after an explicit commit().
    _ended = true;
    batchedDefaults = _enclosing;
    // A batch inside another over the same defaults leaves the writing to the outer one.
    if (batchedDefaults == _defaults)
        return true;
    return _defaults->synchronize();
}

void NSUserDefaults::announceChange() {
    // Callers reach this with neither mutex held, so an observer may read or change these defaults
    // from its handler without deadlock.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(NSUserDefaultsDidChangeNotification, this);
}
