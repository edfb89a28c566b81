/*
 * Turns the zip entries of one attachment back into a tree of file wrappers. Each entry name is
 * checked and cut down to a path below the attachment's prefix, its data becomes a folder, link or
 * regular file, and the result is hung into its parent folder. A dictionary from path to wrapper
 * ties the steps together: it finds parents, shows up repeated paths and finally yields the
 * top-level item. One entry that is refused or cannot be read makes the whole attachment fail.
 */
#include "model/TQMAttachmentUnzipping.h"

#include <string>
#include <vector>

#include "file-store/Zip/YJZipEntryNames.h"
#include "file-store/Zip/YJZipErrors.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"

namespace {

void refuseEntry(NSString* name, Ref<NSError>* outError) {
    YJFillZipError(outError, YJUnzipReadError, NS("Unable to read zip file."),
                   NSString::stringWithFormat(
                       NS("The entry \"%@\" has a name that would place it outside the folder it is unpacked into."),
                       name));
}

// Empty parts are kept: "a//b" gives "a", "", "b", and an empty path gives one empty part, so the
// result always has a first element. The parts are views into the path, which has to outlive them.
std::vector<std::u16string_view> segments(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    for (size_t start = 0;;) {
        size_t slash = path.find(u'/', start);
        parts.push_back(path.substr(start, slash == path.npos ? path.npos : slash - start));
        if (slash == path.npos)
            return parts;
        start = slash + 1;
    }
}

// The entry's path below the prefix without a final "/", or null when it is not a plain
// relative path of named segments.
Ref<NSString> relativePath(YJUnzipEntry* entry, NSString* prefix) {
    NSString* name = entry->name();
    // The prefix check has to come before the cut below, which assumes that the name is at least
    // as long as the prefix.
    if (!YJIsSafeRelativeEntryName(name) || !name->hasPrefix(prefix))
        return nullptr;
    std::u16string_view rest = name->characters().substr(prefix->length());
    if (rest.ends_with(u'/'))
        rest.remove_suffix(1);
    // Refuses "a//b" and "./a", which would otherwise put the same file under a second spelling of
    // its path. The prefix alone leaves one empty segment and is refused too.
    for (std::u16string_view segment : segments(rest))
        if (segment.empty() || segment == u".")
            return nullptr;
    return make<NSString>(std::u16string(rest));
}

// A relative target without ".." cannot leave the folder of the link, which lies inside the
// attachment.
bool linkStaysInside(NSString* target) { return target && YJIsSafeRelativeEntryName(target); }

// "Pics/a.png" gives "Pics", and "Pics" gives an empty view, which attachToParent() takes as the
// top level.
std::u16string_view parentOf(std::u16string_view path) {
    size_t slash = path.rfind(u'/');
    return slash == path.npos ? std::u16string_view() : path.substr(0, slash);
}

// Without a slash, rfind returns npos, and adding 1 wraps it to 0, so the whole path is returned.
std::u16string_view lastSegment(std::u16string_view path) { return path.substr(path.rfind(u'/') + 1); }

// Hangs the wrapper at the path into its parent folder, making missing folders on the way.
bool attachToParent(NSMutableDictionary* wrappersByPath, std::u16string_view path, NSFileWrapper* wrapper) {
    std::u16string_view parent = parentOf(path);
    if (parent.empty())
        return true;
    Ref<NSString> parentKey = make<NSString>(std::u16string(parent));
    auto* folder = cast<NSFileWrapper>(wrappersByPath->objectForKey(parentKey));
    if (!folder) {
        Ref<NSFileWrapper> made = NSFileWrapper::initDirectoryWithFileWrappers(nullptr);
        made->setPreferredFilename(make<NSString>(std::u16string(lastSegment(parent))));
        // A folder made here is recorded under its path, so later entries inside it find the same
        // wrapper. For "a/b/c.txt" alone, "a/b" is made first and the recursion then makes "a" and
        // hangs "a/b" into it.
        wrappersByPath->setObject_forKey(made, parentKey);
        if (!attachToParent(wrappersByPath, parent, made))
            return false;
        folder = made;
    }
    return folder->addFileWrapper(wrapper) != nullptr;
}

}  // namespace

Ref<NSString> TQMAttachmentDataPrefix(NSString* persistentIdentifier) {
    return NSString::stringWithFormat(NS("data/%@/"), persistentIdentifier);
}

Ref<NSFileWrapper> TQMAttachmentWrapperForUnzipEntry(YJUnzipEntry* entry, YJUnzipArchive* archive, NSString* prefix,
                                                     Ref<NSError>* outError) {
    Ref<NSString> path = relativePath(entry, prefix);
    if (!path) {
        refuseEntry(entry->name(), outError);
        NSLog(NS("Unable to find zip entry %@ for attachment %@"), entry->name(), prefix);
        return nullptr;
    }
    Ref<NSData> data = archive->dataForEntry_error(entry, outError);
    if (!data) {
        NSLog(NS("Unable to find zip entry %@ for attachment %@"), entry->name(), prefix);
        return nullptr;
    }
    Ref<NSFileWrapper> wrapper;
    if (entry->fileType() == NSFileTypeDirectory) {
        wrapper = NSFileWrapper::initDirectoryWithFileWrappers(nullptr);
    } else if (entry->fileType() == NSFileTypeSymbolicLink) {
        // A zip stores a symbolic link as an entry whose data is the path it points to.
        Ref<NSString> target = NSString::stringWithUTF8String(data->view());
        if (!linkStaysInside(target)) {
            refuseEntry(entry->name(), outError);
            NSLog(NS("Unable to find zip entry %@ for attachment %@"), entry->name(), prefix);
            return nullptr;
        }
        wrapper = NSFileWrapper::initSymbolicLinkWithDestinationURL(NSURL::fileURLWithRelativePath(target));
    } else {
        wrapper = NSFileWrapper::initRegularFileWithContents(data);
    }
    wrapper->setPreferredFilename(make<NSString>(std::u16string(lastSegment(path->characters()))));
    return wrapper;
}

Ref<NSFileWrapper> TQMAttachmentFileWrapperFromUnzipEntries(NSArray* entries, YJUnzipArchive* archive,
                                                            NSString* prefix, Ref<NSError>* outError) {
    Ref<NSMutableDictionary> wrappersByPath = NSMutableDictionary::dictionary();
    Ref<NSString> topLevel;
    for (const id& item : *entries) {
        auto* entry = cast<YJUnzipEntry>(item.get());
        // Some writers list the attachment's own folder; it holds what the other entries say.
        if (entry->name()->isEqualToString(prefix))
            continue;
        // Checks the name before any data is read, so the path worked out again below cannot be
        // null.
        Ref<NSFileWrapper> wrapper = TQMAttachmentWrapperForUnzipEntry(entry, archive, prefix, outError);
        if (!wrapper)
            return nullptr;
        Ref<NSString> path = relativePath(entry, prefix);
        // The first entry decides which item is returned: "Pics/a.png" makes it "Pics", even if
        // that folder has no entry of its own.
        if (!topLevel)
            topLevel = make<NSString>(std::u16string(segments(path->characters()).front()));
        // When "Pics/a.png" comes before "Pics/", the folder was made while hanging in the file,
        // and its own entry then finds it here.
        auto* existing = cast<NSFileWrapper>(wrappersByPath->objectForKey(path));
        // A folder already made for the entries inside it stands for its own entry.
        if (existing && existing->isDirectory() && wrapper->isDirectory())
            continue;
        // Any other repeated path is refused, such as two files "Pics/a.png" or a file and a
        // folder of the same path.
        if (existing || !attachToParent(wrappersByPath, path->characters(), wrapper)) {
            refuseEntry(entry->name(), outError);
            return nullptr;
        }
        wrappersByPath->setObject_forKey(wrapper, path);
    }
    // Null without an error when the prefix folder was the only entry.
    return topLevel ? cast<NSFileWrapper>(wrappersByPath->objectForKey(topLevel)) : nullptr;
}
