/*
 * Walks a folder tree without recursion and reports each document file or package through a
 * callback. A stack holds the folders still to be read; each is listed, its entries are filtered
 * by name, examined, and then skipped, pushed or reported. Every entry carries two paths side by
 * side, one as the walk spelled it and one with links resolved, and the second decides whether a
 * link stays inside the root. Type answers are cached for the length of one walk. A folder or
 * entry that cannot be read is left out while the rest goes on.
 */
#include "file-store/DocumentStore/TQSDocumentStoreWalker.h"

#include "file-store/DocumentStore/TQSDocumentStoreFileSteps.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/MobileCoreServices/UTType.h"

namespace {

// An empty string means failure. realpath allocates its result with malloc, hence the deleter.
std::string realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved ? std::string(resolved.get()) : std::string();
}

std::string withoutTrailingSlash(std::string path) {
    // The size check keeps the root folder: "/d//" becomes "/d", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool equalsIgnoringCase(const std::string& text, const char* other) {
    return strcasecmp(text.c_str(), other) == 0;
}

// "a.tar.gz" gives "gz". A name without a dot, or with its only dot in front such as ".hidden",
// has no extension.
std::string extensionOf(const std::string& name) {
    std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// What the walk does with an item of a type: many items share a few types, and a type look-up
// walks the type tables.
struct TypeAnswer {
    // False when no type was found for the extension.
    bool known;
    // A folder with this set is reported as one entry and not entered.
    bool package;
};

class TypeCache {
public:
    TypeAnswer answer(const std::string& extension, bool isDirectory) {
        std::string lowered = extension;
        // "VDOC" and "vdoc" share one answer. The unsigned char matters because tolower is
        // undefined for negative values.
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // The placeholder is replaced only when the key is new, so the look-up runs once for each
        // extension and kind. An unknown type is remembered as well.
        auto [position, inserted] = _answers.try_emplace({lowered, isDirectory}, TypeAnswer{false, false});
        if (inserted) {
            Ref<NSString> type = TQUTIForFileExtensionIsDirectory(NSString::stringWithUTF8String(lowered).get(), isDirectory);
            position->second = {type != nullptr, type && UTTypeConformsTo(type.get(), kUTTypePackage)};
        }
        return position->second;
    }

private:
    std::map<std::pair<std::string, bool>, TypeAnswer> _answers;
};

struct Folder {
    std::string path;
    // Resolved once for the root and extended by name below it, which saves a realpath call for
    // each ordinary entry.
    std::string key;
};

Ref<NSURL> urlOfPath(const std::string& path) {
    return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get());
}

// On success the caller owns the descriptor and must close it; on failure there is nothing to
// close.
bool listFolder(const Folder& folder, std::vector<std::string>* names, int* descriptor) {
    DIR* directory = opendir(folder.path.c_str());
    if (!directory) {
        // Saved first, because the calls that build the message may change errno.
        int error = errno;
        Ref<NSString> path = NSString::stringWithUTF8String(folder.path);
        NSLog(NS("Unable to scan documents in %@: %@"), urlOfPath(folder.path).get(),
              toPropertyList(NSFileSystemError(error, path.get(), false).get()).get());
        return false;
    }
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names->push_back(std::move(name));
    }
    // readdir gives no fixed order; sorting makes the walk repeatable.
    std::sort(names->begin(), names->end());
    *descriptor = dup(dirfd(directory));
    // This closes the directory's own descriptor too, which is why the caller is given a
    // duplicate.
    closedir(directory);
    return *descriptor >= 0;
}

}  // namespace

std::string TQSDocumentStorePathKey(NSURL* url) {
    if (!url || !url->path())
        return std::string();
    std::string path = url->path()->UTF8String();
    std::string resolved = realPath(path);
    // The file may be gone while its folder remains: with "/link" leading to "/real",
    // "/link/gone.vdoc" still gets the key "/real/gone.vdoc". If the folder cannot be resolved
    // either, the standardized spelling has to do.
    if (resolved.empty()) {
        Ref<NSString> standardized = stringByStandardizingPath(url->path());
        std::string folder = realPath(stringByDeletingLastPathComponent(standardized.get())->UTF8String());
        Ref<NSString> name = lastPathComponent(standardized.get());
        resolved = folder.empty() ? standardized->UTF8String() : folder + "/" + name->UTF8String();
    }
    return withoutTrailingSlash(resolved);
}

void TQSDocumentStoreWalkFolder(NSURL* folderURL, const std::function<void(TQSDocumentStoreWalkedFile&)>& visit) {
    std::string rootPath = withoutTrailingSlash(folderURL->path()->UTF8String());
    std::string rootKey = realPath(rootPath);
    if (rootKey.empty()) {
        int error = errno;
        NSLog(NS("Unable to scan documents in %@: %@"), folderURL,
              toPropertyList(NSFileSystemError(error, folderURL->path(), false).get()).get());
        return;
    }
    TypeCache types;
    std::vector<Folder> stack{{rootPath, rootKey}};
    while (!stack.empty()) {
        // The last folder pushed is taken first. A folder's own documents are all reported before
        // those of its subfolders.
        Folder folder = std::move(stack.back());
        stack.pop_back();
        std::vector<std::string> names;
        int descriptor = -1;
        if (!listFolder(folder, &names, &descriptor))
            continue;
        // Only the root can match here, since a subfolder with this name is never pushed.
        bool folderIsInbox = equalsIgnoringCase(folder.path.substr(folder.path.rfind('/') + 1), "Inbox");
        for (const std::string& name : names) {
            pid_t replacer = 0;
            if (folderIsInbox || equalsIgnoringCase(name, "Inbox") || name.rfind(TQSDocumentStoreStagingPrefix, 0) == 0 ||
                FileVersionStore::isReplacementCopyName(name, &replacer))
                continue;
            std::string path = folder.path + "/" + name;
            std::string key = folder.key + "/" + name;
            struct stat status;
            // Looked up relative to the open folder, and without following links, so that a link
            // is seen as a link.
            if (fstatat(descriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                int error = errno;
                NSLog(NS("Could not determine UTI for URL %@: %@"), urlOfPath(path).get(),
                      toPropertyList(NSFileSystemError(error, NSString::stringWithUTF8String(path).get(), false).get()).get());
                continue;
            }
            bool isLink = S_ISLNK(status.st_mode);
            if (isLink) {
                // A link counts as what it leads to, and only when that lies inside the scope.
                key = realPath(path);
                // The slash keeps "/r/Docs2" out of "/r/Docs" and also rejects a link to the root
                // itself. The stat call replaces the link's status with its target's, so kind and
                // date below are those of the target.
                if (key.empty() || key.compare(0, rootKey.size() + 1, rootKey + "/") != 0 || stat(key.c_str(), &status) != 0)
                    continue;
            }
            bool isDirectory = S_ISDIR(status.st_mode);
            // The extension comes from the entry's own name, even when a link leads to a file
            // named otherwise.
            TypeAnswer type = types.answer(extensionOf(name), isDirectory);
            // A folder of unknown type passes this check, because a plain folder has to be entered
            // whatever its name.
            if (!type.known && !isDirectory) {
                NSLog(NS("Could not determine UTI for URL %@: %@"), urlOfPath(path).get(), nullptr);
                continue;
            }
            if (isDirectory && !type.package) {
                // Entering linked folders would visit files twice and could go round in a loop.
                if (!isLink)
                    stack.push_back({std::move(path), std::move(key)});
                continue;
            }
            TQSDocumentStoreWalkedFile file{std::move(path), std::move(key),
                                            NSDate::dateWithTimeIntervalSince1970(double(status.st_mtim.tv_sec) +
                                                                                  double(status.st_mtim.tv_nsec) * 1e-9)};
            visit(file);
        }
        close(descriptor);
    }
}
