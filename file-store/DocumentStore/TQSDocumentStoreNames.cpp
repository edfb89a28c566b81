// Free names for documents, chosen against the names on disk at the moment of asking (not the
// item sets, which trail the disk until the next scan).
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreWalker.h"
#include "foundation/OpenStepExtensions/NSString+TQPathExtensions.h"
#include "platform/Foundation/NSPathUtilities.h"

// Collects the names in use by walking the local scope and, when cloud access is on, the default
// cloud scope, then tries numbered candidates until one clashes with none of them. The scope
// argument handed down by callers does not narrow that search. A counter passed by pointer carries
// the numbering from one try to the next and back to the caller. Nothing is reserved: a name is
// free only as of the walk that found it, so whoever uses it must still cope with finding it
// taken.
Ref<NSMutableSet> TQSDocumentStore::_copyCurrentlyUsedFileNames_ignoringFileURL(TQSDocumentStoreScope*, NSURL* ignoredURL) {
    auto names = NSMutableSet::set();
    _addCurrentlyUsedFileNames_inScope_ignoringFileURL(names.get(), _localScope.get(), ignoredURL);
    if (isUbiquityAccessEnabled())
        _addCurrentlyUsedFileNames_inScope_ignoringFileURL(names.get(), defaultUbiquitousScope(), ignoredURL);
    return names;
}

Ref<NSMutableSet> TQSDocumentStore::_copyCurrentlyUsedFileNames(TQSDocumentStoreScope* scope) {
    return _copyCurrentlyUsedFileNames_ignoringFileURL(scope, nullptr);
}

void TQSDocumentStore::_addCurrentlyUsedFileNames_inScope_ignoringFileURL(NSMutableSet* names, TQSDocumentStoreScope* scope,
                                                                          NSURL* ignoredURL) {
    // A null scope, or one that has no documents folder, adds no names and leaves the set as it
    // was.
    Ref<NSURL> documents = scope ? scope->documentsURL(nullptr) : nullptr;
    if (!documents)
        return;
    // Both sides of the comparison are standardized, so two spellings of one path such as
    // "/a/./b.txt" and "/a/b.txt" match. An empty string means that no file is ignored.
    std::string ignored = ignoredURL ? stringByStandardizingPath(ignoredURL->path())->UTF8String() : std::string();
    TQSDocumentStoreWalkFolder(documents.get(), [&](TQSDocumentStoreWalkedFile& file) {
        Ref<NSString> path = NSString::stringWithUTF8String(file.path);
        if (!ignored.empty() && ignored == stringByStandardizingPath(path.get())->UTF8String())
            return;
        // Only the last component is kept, so a name counts as taken whichever folder its file is
        // in.
        names->addObject(lastPathComponent(path.get()).get());
    });
}

// A counter of 0 tries the plain name and jumps to 2; any other value is put into the name and
// then raised. With "Report.txt" and "report 2.txt" in use and a counter of 0, the tries are
// "Report.txt", "Report 2.txt" and "Report 3.txt"; the last is returned and the counter is left at
// 4.
Ref<NSString> TQSDocumentStore::_availableFileNameAvoidingUsedFileNames_withBaseName_extension_counter(
    NSSet* usedFileNames, NSString* baseName, NSString* extension, NSUInteger* counter) {
    for (;;) {
        Ref<NSString> candidate;
        if (*counter == 0) {
            candidate = NSString::stringWithFormat(NS("%@.%@"), baseName, extension);
            *counter = 2;
        } else {
            candidate = NSString::stringWithFormat(NS("%@ %lu.%@"), baseName, (unsigned long)*counter, extension);
            ++*counter;
        }
        bool taken = false;
        // Set membership would tell "Report.txt" from "report.txt", so each name is compared
        // without regard to case.
        for (const id& name : *usedFileNames)
            if (cast<NSString>(name.get())->localizedCaseInsensitiveCompare(candidate.get()) == NSOrderedSame) {
                taken = true;
                break;
            }
        if (!taken)
            return candidate;
    }
}

Ref<NSString> TQSDocumentStore::_availableFileNameWithBaseName_extension_counter_scope(NSString* baseName, NSString* extension,
                                                                                       NSUInteger* counter,
                                                                                       TQSDocumentStoreScope* scope) {
    Ref<NSMutableSet> used = _copyCurrentlyUsedFileNames(scope);
    return _availableFileNameAvoidingUsedFileNames_withBaseName_extension_counter(used.get(), baseName, extension, counter);
}

Ref<NSURL> TQSDocumentStore::_availableURLInDirectoryAtURL_baseName_extension_counter_scope(NSURL* directoryURL,
                                                                                            NSString* baseName,
                                                                                            NSString* extension,
                                                                                            NSUInteger* counter,
                                                                                            TQSDocumentStoreScope* scope) {
    Ref<NSString> name = _availableFileNameWithBaseName_extension_counter_scope(baseName, extension, counter, scope);
    return NSURL::fileURLWithPath(stringByAppendingPathComponent(directoryURL->path(), name.get()).get());
}

Ref<NSURL> TQSDocumentStore::_availableURLWithFileName(NSString* fileName) {
    Ref<NSString> baseName;
    NSInteger counter = 0;
    // The extension comes off first because the number stands before it. A name that splits into
    // "Report" and 3 is tried as "Report 3" again before "Report 4".
    splitName_andCounter(stringByDeletingPathExtension(fileName).get(), &baseName, &counter);
    NSUInteger next = NSUInteger(counter);
    return _availableURLInDirectoryAtURL_baseName_extension_counter_scope(
        userDocumentsDirectoryURL(), baseName.get(), pathExtension(fileName).get(), &next, _localScope.get());
}

// Only builds the path, without checking that the name is free. A null folder name puts the file
// directly in the documents folder; without a documents folder the result is null and the scope
// fills in the error.
Ref<NSURL> TQSDocumentStore::_urlForScope_folderName_fileName_error(TQSDocumentStoreScope* scope, NSString* folderName,
                                                                    NSString* fileName, Ref<NSError>* outError) {
    Ref<NSURL> documents = scope->documentsURL(outError);
    if (!documents)
        return nullptr;
    Ref<NSString> path = documents->path();
    if (folderName)
        path = stringByAppendingPathComponent(path.get(), folderName);
    return NSURL::fileURLWithPath(stringByAppendingPathComponent(path.get(), fileName).get());
}
