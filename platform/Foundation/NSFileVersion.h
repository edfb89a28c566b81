#pragma once
// Versions of a file: the current one (the file itself) and the others kept in the versions
// folder, among them the conflict versions that another device saved at the same time and that
// wait for someone to resolve them. The versions folder is "Library/Versions" in the
// application's container: under it, one folder per versioned file, named after the file's
// path with "%" and "/" percent-escaped, and in it for each version a folder named by its
// identifier holding the version's copy under the file's name, beside "<identifier>.plist"
// (an XML property list with "SavingComputerName", "ModificationDate", "Conflict" and
// "Resolved"). Whoever puts a version there (the simulated cloud, a test) tells the file's
// presenters through FileVersionStore::addVersion.
#include <sys/types.h>

#include <string>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

using NSFileVersionReplacingOptions = NSUInteger;
// Replaces the item by moving the version's copy instead of copying it.
inline constexpr NSFileVersionReplacingOptions NSFileVersionReplacingByMoving = 1 << 0;

class NSFileVersion : public NSObject {
    VORN_DECLARE_CLASS(NSFileVersion)
public:
    // Null when there is no item at the URL.
    [[nodiscard]] static Ref<NSFileVersion> currentVersionOfItemAtURL(NSURL* url);
    // The kept versions, conflicts among them, oldest first.
    [[nodiscard]] static Ref<NSArray> otherVersionsOfItemAtURL(NSURL* url);
    [[nodiscard]] static Ref<NSArray> unresolvedConflictVersionsOfItemAtURL(NSURL* url);
    // Removes every kept version of the item; the item itself stays.
    static bool removeOtherVersionsOfItemAtURL_error(NSURL* url, Ref<NSError>* outError);

    // Where the version's contents are: the item itself for the current version.
    NSURL* URL() const { return _url; }
    NSString* localizedName() const { return _localizedName; }
    NSString* localizedNameOfSavingComputer() const { return _savingComputerName; }
    NSDate* modificationDate() const { return _modificationDate; }
    NSString* persistentIdentifier() const { return _identifier; }
    bool isConflict() const { return _conflict; }
    bool isResolved() const { return _resolved; }
    // Marks a conflict version resolved (it stays kept) and tells the item's presenters.
    void setResolved(bool resolved);

    // Puts the version's contents in the item's place (a coordinated write for replacing) and
    // answers the URL; null with an error when that fails.
    [[nodiscard]] Ref<NSURL> replaceItemAtURL_options_error(NSURL* url, NSFileVersionReplacingOptions options,
                                                          Ref<NSError>* outError);
    // Removes a kept version and tells the item's presenters; the current one cannot be removed.
    bool removeAndReturnError(Ref<NSError>* outError);

    // Made by the version store.
    struct Fields {
        Ref<NSURL> itemURL;
        Ref<NSURL> url;
        Ref<NSString> identifier;
        Ref<NSString> savingComputerName;
        Ref<NSDate> modificationDate;
        bool conflict = false;
        bool resolved = false;
        bool current = false;
    };
    explicit NSFileVersion(Fields fields);

private:
    Ref<NSURL> _itemURL;
    Ref<NSURL> _url;
    Ref<NSString> _localizedName;
    Ref<NSString> _identifier;
    Ref<NSString> _savingComputerName;
    Ref<NSDate> _modificationDate;
    bool _conflict;
    bool _resolved;
    bool _current;
};

namespace FileVersionStore {
// The folder that keeps the item's versions.
std::string folderOfItem(NSURL* itemURL);
// Keeps a copy of the contents as a version of the item and tells the item's presenters that it
// gained a version; null with an error when the copy fails.
Ref<NSFileVersion> addVersion(NSURL* itemURL, NSURL* contentsURL, NSString* savingComputerName, NSDate* modificationDate,
                              bool conflict, Ref<NSError>* outError);
// The item's versions follow it to its new place (a coordinated move tells them); an item already
// with versions at the new place keeps its own.
void itemDidMove(NSURL* oldURL, NSURL* newURL);
// The name this machine puts on the versions it saves.
Ref<NSString> localComputerName();
// Whether a name is that of the temporary copy that putting a version in an item's place makes
// beside the item (".<name>.version-<process id>"), and the process that made it. A crash of
// that process leaves the copy behind; whoever owns the folder may remove it.
bool isReplacementCopyName(const std::string& name, pid_t* owner);
}  // namespace FileVersionStore
