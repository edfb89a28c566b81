/*
 * Chooses a concrete file manager by the scheme of a base URL and holds what the managers share.
 * The factory looks up the class, creates an instance and then has it set itself up, in that
 * order. The block-taking asynchronous calls wrap their blocks in a target and go through the
 * target-taking ones, which make the operation. availableURL rests on fileInfoAtURL_error, which,
 * like the other basic file operations, raises here and has to be supplied by the concrete class.
 */
#include "file-store/TQSFileManager.h"

#include <cstdlib>
#include <utility>

#include "file-store/TQSErrors.h"
#include "file-store/TQSDAVFileManager.h"
#include "file-store/TQSFileFileManager.h"
#include "file-store/TQSFileOperation.h"
#include "file-store/TQSFileOperationBlockTarget.h"
#include "file-store/TQSNameEscaping.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/OpenStepExtensions/NSString+TQPathExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUserDefaults.h"

VORN_DEFINE_CLASS(TQSFileManager, TQObject)

namespace {

unsigned readDebugLevel() {
    Ref<NSObject> stored = NSUserDefaults::standardUserDefaults()->objectForKey(NS("TQSFileManagerDebug"));
    long long level = 0;
    if (auto* number = cast<NSNumber>(stored))
        level = number->longLongValue();
    else if (auto* text = cast<NSString>(stored))
        level = text->longLongValue();
    // The level is 0 when the default is absent, not a number or 0 itself, so a stored 0 does not
    // override the variable. Base 0 also accepts hexadecimal and octal: "0x10" gives 16, "010"
    // gives 8.
    if (level == 0) {
        if (const char* variable = std::getenv("TQSFileManagerDebug"))
            level = static_cast<long long>(std::strtoul(variable, nullptr, 0));
    }
    return level > 0 ? static_cast<unsigned>(level) : 0;
}

Ref<TQSFileOperationBlockTarget> blockTarget(std::function<void(NSData*)> receiveDataBlock,
                                             std::function<void(int64_t)> progressBlock,
                                             std::function<void(NSError*)> completionBlock) {
    // An empty std::function tests as false; with all three empty there is nothing to report to,
    // and null leaves the operation without a target.
    if (!receiveDataBlock && !progressBlock && !completionBlock)
        return nullptr;
    auto target = make<TQSFileOperationBlockTarget>();
    target->setReceiveDataBlock(std::move(receiveDataBlock));
    target->setProgressBlock(std::move(progressBlock));
    target->setCompletionBlock(std::move(completionBlock));
    return target;
}

}  // namespace

unsigned TQSFileManager::debugLevel() {
    // Set by the first call while other threads wait for it; a later change to the default or the
    // variable has no effect in this process.
    static const unsigned level = readDebugLevel();
    return level;
}

Class* TQSFileManager::fileManagerClassForURLScheme(NSString* scheme) {
    // Each concrete manager is listed with the schemes it serves.
    static const std::pair<NSString*, Class* (*)()> classesByScheme[] = {
        {NS("file"), &TQSFileFileManager::classObject},
        {NS("http"), &TQSDAVFileManager::classObject},
        {NS("https"), &TQSDAVFileManager::classObject},
    };
    // The match is case-sensitive, so "HTTP" finds nothing, and a null scheme falls through to
    // null.
    for (const auto& [name, classObject] : classesByScheme) {
        if (scheme && scheme->isEqualToString(name))
            return classObject();
    }
    return nullptr;
}

Ref<TQSFileManager> TQSFileManager::fileManagerWithBaseURL_error(NSURL* baseURL, Ref<NSError>* outError) {
    NSString* scheme = baseURL ? baseURL->scheme() : nullptr;
    Class* managerClass = fileManagerClassForURLScheme(scheme);
    Ref<TQSFileManager> manager = managerClass ? cast<TQSFileManager>(managerClass->createInstance()) : nullptr;
    if (!manager) {
        NSLog(NS("Error: No scheme specific file manager for scheme \"%@\". Cannot create file manager."), scheme);
        TQSFillError(outError, TQSNoFileManagerForSchemeError, NS("An error has occurred."),
                     NS("Ensure that the server address, user name, and password are correct and please try again."));
        return nullptr;
    }
    // A virtual call, so the concrete class decides whether it accepts the URL and supplies its
    // own error; on refusal the new instance is dropped.
    if (!manager->initWithBaseURL_error(baseURL, outError))
        return nullptr;
    return manager;
}

bool TQSFileManager::initWithBaseURL_error(NSURL* baseURL, Ref<NSError>*) {
    // The only place the private base URL is assigned, so an override has to call this method for
    // baseURL to answer.
    _baseURL = baseURL;
    return true;
}

Ref<TQSAsynchronousOperation> TQSFileManager::asynchronousReadContentsOfURL_withTarget(
    NSURL* url, TQSFileManagerAsynchronousOperationTarget* target) {
    return TQSFileOperation::initWithFileManager_readingURL_target(this, url, target);
}

Ref<TQSAsynchronousOperation> TQSFileManager::asynchronousWriteData_toURL_atomically_withTarget(
    NSData* data, NSURL* url, bool atomically, TQSFileManagerAsynchronousOperationTarget* target) {
    return TQSFileOperation::initWithFileManager_writingData_atomically_toURL_target(this, data, atomically, url, target);
}

Ref<TQSAsynchronousOperation> TQSFileManager::asynchronousReadContentsOfURL_receiveDataBlock_progressBlock_completionBlock(
    NSURL* url, std::function<void(NSData*)> receiveDataBlock, std::function<void(int64_t)> progressBlock,
    std::function<void(NSError*)> completionBlock) {
    // This reference ends with the call; the operation's own hold on the target keeps the blocks
    // alive.
    Ref<TQSFileOperationBlockTarget> target =
        blockTarget(std::move(receiveDataBlock), std::move(progressBlock), std::move(completionBlock));
    return asynchronousReadContentsOfURL_withTarget(url, target.get());
}

Ref<TQSAsynchronousOperation> TQSFileManager::asynchronousWriteData_toURL_atomically_progressBlock_completionBlock(
    NSData* data, NSURL* url, bool atomically, std::function<void(int64_t)> progressBlock,
    std::function<void(NSError*)> completionBlock) {
    Ref<TQSFileOperationBlockTarget> target = blockTarget(nullptr, std::move(progressBlock), std::move(completionBlock));
    return asynchronousWriteData_toURL_atomically_withTarget(data, url, atomically, target.get());
}

// Splits the wished URL into folder, stem, counter and extension, then tries names until one is
// free. With stem "Report" and counter 0, "Report.txt" comes first, then "Report 2.txt". Nothing
// is created or reserved, so the answer holds only for the moment of the lookup.
Ref<NSURL> TQSFileManager::availableURL(NSURL* wishedURL) {
    Ref<NSString> name = TQSFileInfo::nameForURL(wishedURL);
    Ref<NSURL> folder = TQSURLDeletingLastPathComponent(wishedURL);
    if (!name || !folder)
        return nullptr;
    Ref<NSString> extension = TQSPathExtension(name);
    // The extra 1 is the dot: "Report.txt" has 10 characters, and 10 - 3 - 1 leaves the 6 of
    // "Report".
    Ref<NSString> base = extension->length() ? name->substringToIndex(name->length() - extension->length() - 1) : name;
    Ref<NSString> stem;
    NSInteger counter = 0;
    splitName_andCounter(base, &stem, &counter);
    bool fileURL = wishedURL->isFileURL();

    // Answers whether the candidate is free, with its URL; false with a null URL when the lookup failed.
    auto lookUp = [&](NSString* candidate, Ref<NSURL>* url) {
        // nameForURL decoded the name, so it is escaped again before joining; slashes are escaped
        // too, or one name could turn into two components.
        Ref<NSString> escaped =
            fileURL ? NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(candidate, false, false, false)
                    : TQSEscapeFileNameForURL(candidate);
        *url = TQSURLWithChildComponent(folder, escaped);
        Ref<NSError> error;
        Ref<TQSFileInfo> info = *url ? fileInfoAtURL_error(*url, &error) : nullptr;
        // A missing item still gives a record, so null means the lookup failed. Clearing the URL
        // lets the loop tell this from a name that is taken.
        if (!info) {
            NSLog(NS("Error looking up %@: %@"), *url, error);
            *url = nullptr;
            return false;
        }
        return !info->exists();
    };
    for (;;) {
        Ref<NSURL> url;
        Ref<NSString> unnumbered =
            extension->length() ? NSString::stringWithFormat(NS("%@.%@"), stem, extension) : stem;
        // True returns the free URL; false with a null URL returns null for a failed lookup; false
        // with a URL means the name is taken, and the search goes on.
        if (lookUp(unnumbered, &url) || !url)
            return url;
        // The plain name counts as the first, so numbering begins at 2.
        if (counter == 0)
            counter = 2;
        Ref<NSString> numbered = extension->length()
                                     ? NSString::stringWithFormat(NS("%@ %lu.%@"), stem, static_cast<NSUInteger>(counter), extension)
                                     : NSString::stringWithFormat(NS("%@ %lu"), stem, static_cast<NSUInteger>(counter));
        ++counter;
        if (lookUp(numbered, &url) || !url)
            return url;
    }
}

Ref<NSArray> TQSFileManager::directoryContentsAtURL_havingExtension_error(NSURL* url, NSString* extension,
                                                                          Ref<NSError>* outError) {
    // Lists the folder's own children only; the hidden-files option is not passed.
    return directoryContentsAtURL_havingExtension_options_error(url, extension,
                                                                TQSDirectoryEnumerationSkipsSubdirectoryDescendants,
                                                                outError);
}

Ref<TQSFileInfo> TQSFileManager::fileInfoAtURL_error(NSURL*, Ref<NSError>*) {
    // This must not return, as the function has no return statement; the text names the operation
    // the concrete class has to supply. The same holds below.
    KZRaiseAbstract(this, "fileInfoAtURL:error:");
}

Ref<NSArray> TQSFileManager::directoryContentsAtURL_havingExtension_options_error(NSURL*, NSString*, NSUInteger,
                                                                                 Ref<NSError>*) {
    KZRaiseAbstract(this, "directoryContentsAtURL:havingExtension:options:error:");
}

Ref<NSArray> TQSFileManager::directoryContentsAtURL_collectingRedirects_options_error(NSURL*, NSMutableArray*,
                                                                                     NSUInteger, Ref<NSError>*) {
    KZRaiseAbstract(this, "directoryContentsAtURL:collectingRedirects:options:error:");
}

Ref<NSData> TQSFileManager::dataWithContentsOfURL_error(NSURL*, Ref<NSError>*) {
    KZRaiseAbstract(this, "dataWithContentsOfURL:error:");
}

Ref<NSURL> TQSFileManager::writeData_toURL_atomically_error(NSData*, NSURL*, bool, Ref<NSError>*) {
    KZRaiseAbstract(this, "writeData:toURL:atomically:error:");
}

Ref<NSURL> TQSFileManager::createDirectoryAtURL_attributes_error(NSURL*, NSDictionary*, Ref<NSError>*) {
    KZRaiseAbstract(this, "createDirectoryAtURL:attributes:error:");
}

// Success is told by the returned bool, which the header marks nodiscard so that the compiler
// warns when a caller ignores it.
bool TQSFileManager::moveURL_toURL_error(NSURL*, NSURL*, Ref<NSError>*) { KZRaiseAbstract(this, "moveURL:toURL:error:"); }

bool TQSFileManager::deleteURL_error(NSURL*, Ref<NSError>*) { KZRaiseAbstract(this, "deleteURL:error:"); }
