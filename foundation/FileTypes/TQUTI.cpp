/*
 * Turns a file extension, or the item at a file URL, into a uniform type identifier. The first
 * look-up reads the main bundle's exported and imported declarations into two tables, logging
 * malformed entries and conflicts as it goes; later look-ups only read those tables and so need no
 * lock. The URL entry point works out whether the item is a directory and hands its path extension
 * to the extension look-up. That one tries the exported table, then the imported table, then the
 * system's own list.
 */
#include "foundation/FileTypes/TQUTI.h"

#include <mutex>

#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/MobileCoreServices/UTType.h"

namespace {

// Tag class to tag to the identifiers that claim it, in declaration order, all lower-cased.
using TypeTable = NSMutableDictionary;

// Kept as two tables rather than one merged table, because the look-up must exhaust the exported
// claims before it considers an imported one.
struct TypeTables {
    Ref<TypeTable> exported = NSMutableDictionary::dictionary();
    Ref<TypeTable> imported = NSMutableDictionary::dictionary();
};

// Logs the conformance of a type that claims a tag already claimed, then the first earlier claim
// of the same kind (data or directory).
void noteConflict(NSString* identifier, NSArray* earlier, NSString* tag, NSString* tagClass) {
    // The two flags serve twice: they check that the type is exactly one of data or directory, and
    // they decide which earlier claims count as rivals. A data type and a directory type may share
    // a tag without a conflict message, since a look-up with a directory flag can tell them apart.
    bool isData = UTTypeConformsTo(identifier, kUTTypeData);
    bool isDirectory = UTTypeConformsTo(identifier, kUTTypeDirectory);
    if (!isData && !isDirectory)
        NSLog(NS("TQUTI: Type declaration for type \"%@\" does not conform to either \"%@\" or \"%@\"; it should "
                 "conform to exactly one"),
              identifier, kUTTypeData, kUTTypeDirectory);
    else if (isData && isDirectory)
        NSLog(NS("TQUTI: Type declaration for type \"%@\" conforms to both \"%@\" and \"%@\"; it should conform to "
                 "exactly one"),
              identifier, kUTTypeData, kUTTypeDirectory);
    for (const id& object : *earlier) {
        auto* other = static_cast<NSString*>(object.get());
        if ((isData && UTTypeConformsTo(other, kUTTypeData)) || (isDirectory && UTTypeConformsTo(other, kUTTypeDirectory))) {
            NSLog(NS("TQUTI: Conflict detected registering type \"%@\": type \"%@\" has already claimed tag \"%@\" for "
                     "class \"%@\". Which one is used is undefined."),
                  identifier, other, tag, tagClass);
            return;
        }
    }
}

// Bad input is logged and skipped at the smallest level possible: one declaration, one tag class
// or one tag. The rest of the list still registers. A bundle without the key passes null here and
// adds nothing.
void addDeclarations(TypeTable* table, NSArray* declarations) {
    if (!declarations)
        return;
    for (const id& object : *declarations) {
        auto* declaration = cast<NSDictionary>(object);
        // An entry that is no dictionary yields a null identifier and so takes the same logged
        // path as a missing or non-string identifier.
        NSObject* identifierValue = declaration ? declaration->objectForKey(kUTTypeIdentifierKey) : nullptr;
        auto* declaredIdentifier = cast<NSString>(identifierValue);
        if (!declaredIdentifier) {
            NSLog(NS("TQUTI: Type declaration identifier must be a string; found \"%@\" instead."), identifierValue);
            continue;
        }
        Ref<NSString> identifier = declaredIdentifier->lowercaseString();
        auto* tagsByClass = cast<NSDictionary>(declaration->objectForKey(kUTTypeTagSpecificationKey));
        // A type that declares no tags is legal; it cannot be found by extension, so there is
        // nothing to store or log.
        if (!tagsByClass)
            continue;
        for (const auto& entry : *tagsByClass) {
            auto* tagClass = cast<NSString>(entry.key);
            // A lone string is wrapped in an array so that the loop below handles both permitted
            // forms. Any other value leaves tags null and is reported next.
            Ref<NSArray> tags = cast<NSString>(entry.value) ? NSArray::arrayWithObject(entry.value)
                                                             : Ref<NSArray>(cast<NSArray>(entry.value));
            if (!tagClass || !tags) {
                NSLog(NS("TQUTI: Tag declaration for class \"%@\" of type identifier \"%@\" must be either a string or "
                         "an array of strings; found \"%@\" instead."),
                      entry.key, identifier, entry.value);
                continue;
            }
            auto* byTag = cast<NSMutableDictionary>(table->objectForKey(tagClass));
            if (!byTag) {
                table->setObject_forKey(NSMutableDictionary::dictionary(), tagClass);
                // Fetched again so that the raw pointer refers to the dictionary the table holds;
                // the temporary that was passed in is gone by now.
                byTag = cast<NSMutableDictionary>(table->objectForKey(tagClass));
            }
            for (const id& tagValue : *tags) {
                auto* declaredTag = cast<NSString>(tagValue);
                if (!declaredTag) {
                    NSLog(NS("TQUTI: Tag declaration for class \"%@\" of type identifier \"%@\" must be a string; "
                             "found \"%@\" instead."),
                          tagClass, identifier, tagValue);
                    continue;
                }
                // Look-ups lower-case the extension before searching, so a tag stored as "VORNX"
                // would not be found. The tag class above is used as the key unchanged.
                Ref<NSString> tag = declaredTag->lowercaseString();
                auto* claimed = cast<NSMutableArray>(byTag->objectForKey(tag));
                if (!claimed) {
                    // The list has to be mutable because later claims of the same tag are appended
                    // to it. It starts with one identifier, so no stored list is ever empty.
                    byTag->setObject_forKey(NSMutableArray::arrayWithArray(NSArray::arrayWithObject(identifier)), tag);
                    continue;
                }
                // Checked before the append, so that the claim being added is not among the
                // earlier ones. The conflict is only logged: both identifiers stay, in declaration
                // order.
                noteConflict(identifier, claimed, tag, tagClass);
                claimed->addObject(identifier);
            }
        }
    }
}

const TypeTables& tables() {
    static std::once_flag once;
    static TypeTables* built;
    // Threads that arrive during the first build wait here until it is complete. The tables are
    // never freed, so the returned reference stays good for the life of the process, and a later
    // change of main bundle has no effect on them.
    std::call_once(once, [] {
        built = new TypeTables;
        NSBundle* main = NSBundle::mainBundle();
        addDeclarations(built->exported, cast<NSArray>(main->objectForInfoDictionaryKey(kUTExportedTypeDeclarationsKey)));
        addDeclarations(built->imported, cast<NSArray>(main->objectForInfoDictionaryKey(kUTImportedTypeDeclarationsKey)));
        // Reports tags claimed by both tables and changes neither. The preference itself comes
        // from the order of the look-up, so an imported type still answers when no exported claim
        // conforms to the requested kind.
        for (const auto& byClass : *built->exported) {
            auto* importedByTag = cast<NSDictionary>(built->imported->objectForKey(byClass.key));
            if (!importedByTag)
                continue;
            for (const auto& byTag : *cast<NSDictionary>(byClass.value)) {
                auto* importedIdentifiers = cast<NSArray>(importedByTag->objectForKey(byTag.key));
                if (!importedIdentifiers)
                    continue;
                NSLog(NS("TQUTI: Conflict detected registering imported type declaration \"%@\": exported type "
                         "\"%@\" has already claimed tag \"%@\" for class \"%@\". The exported type will be preferred."),
                      importedIdentifiers->objectAtIndex(0), cast<NSArray>(byTag.value)->objectAtIndex(0), byTag.key,
                      byClass.key);
            }
        }
    });
    return *built;
}

// Expects an extension already in lower case. Returns the earliest declared claim that conforms,
// or simply the earliest one when no conformance is asked for; null means the caller should go on
// to its next source.
Ref<NSString> declaredType(TypeTable* table, NSString* extension, NSString* conformance) {
    auto* byTag = cast<NSDictionary>(table->objectForKey(kUTTagClassFilenameExtension));
    auto* identifiers = byTag ? cast<NSArray>(byTag->objectForKey(extension)) : nullptr;
    if (!identifiers)
        return nullptr;
    for (const id& identifier : *identifiers) {
        if (!conformance || UTTypeConformsTo(static_cast<NSString*>(identifier.get()), conformance))
            return static_cast<NSString*>(identifier.get());
    }
    return nullptr;
}

}  // namespace

Ref<NSString> TQUTIForFileURL(NSURL* fileURL, Ref<NSError>* outError) {
    if (!fileURL || !fileURL->isFileURL())
        NSException::raise(NSInvalidArgumentException, NS("Argument to TQUTIForFileURL must be a file URL."));
    NSString* path = fileURL->path();
    Ref<NSDictionary> attributes = NSFileManager::defaultManager()->attributesOfItemAtPath_error(path, outError);
    if (!attributes)
        return nullptr;
    // Whatever is not a directory is looked up as data. A symbolic link reports its own file type,
    // so a link to a package directory asks for a data type.
    bool isDirectory = NSFileTypeDirectory->isEqual(attributes->objectForKey(NSFileType));
    return TQUTIForFileExtensionIsDirectory(pathExtension(path), isDirectory);
}

Ref<NSString> TQUTIForFileExtensionIsDirectory(NSString* extension, std::optional<bool> isDirectory) {
    // No flag means no filter, which differs from false: false restricts the answer to types that
    // conform to data.
    NSString* conformance = !isDirectory ? nullptr : *isDirectory ? kUTTypeDirectory : kUTTypeData;
    Ref<NSString> tag = extension ? extension->lowercaseString() : NSString::string();
    const TypeTables& declared = tables();
    if (Ref<NSString> exported = declaredType(declared.exported, tag, conformance))
        return exported;
    if (Ref<NSString> imported = declaredType(declared.imported, tag, conformance))
        return imported;
    Ref<NSArray> known = UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension, tag, conformance);
    NSObject* fromOtherBundle = nullptr;
    // A core-services type ends the search at once, while the first type from elsewhere is only
    // remembered. With a list of one foreign type followed by a core-services type, the second is
    // returned.
    for (const id& identifier : *known) {
        Ref<NSString> bundle = UTTypeCopyDeclaringBundleIdentifier(static_cast<NSString*>(identifier.get()));
        if (bundle && bundle->isEqual(kUTCoreServicesBundleIdentifier))
            return static_cast<NSString*>(identifier.get());
        if (!fromOtherBundle)
            fromOtherBundle = identifier;
    }
    return cast<NSString>(fromOtherBundle);
}
