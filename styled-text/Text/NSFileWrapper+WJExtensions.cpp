/*
 * Builds single-file wrappers, swaps a directory's child for a new one of the same name, and
 * compares a wrapper with what is on disk. The comparison reads the item at the URL into a second
 * wrapper and walks both trees together.
 */
#include "styled-text/Text/NSFileWrapper+WJExtensions.h"

Ref<NSFileWrapper> NSFileWrapper_WJExtensions::fileWrapperWithFilename_contents(NSString* filename, NSData* contents) {
    Ref<NSFileWrapper> wrapper = NSFileWrapper::initRegularFileWithContents(contents);
    wrapper->setFilename(filename);
    wrapper->setPreferredFilename(filename);
    return wrapper;
}

void addFileWrapperMovingAsidePreviousWrapper(NSFileWrapper* self, NSFileWrapper* wrapper) {
    if (!self || !wrapper)
        return;
    NSString* name = wrapper->preferredFilename();
    // The Ref keeps the old child alive once the directory has let go of it, since it is added
    // again at the end.
    Ref<NSFileWrapper> previous = name && self->fileWrappers() ? cast<NSFileWrapper>(self->fileWrappers()->objectForKey(name))
                                                               : nullptr;
    if (!previous) {
        self->addFileWrapper(wrapper);
        return;
    }
    self->removeFileWrapper(previous);
    self->addFileWrapper(wrapper);
    // Its name is taken now, so the directory gives it one of its own.
    self->addFileWrapperUnderUniqueName(previous);
}

namespace {

bool sameContents(NSFileWrapper* wrapper, NSFileWrapper* read) {
    if (wrapper->isRegularFile())
        return read->isRegularFile() && wrapper->regularFileContents() && wrapper->regularFileContents()->isEqual(read->regularFileContents());
    if (wrapper->isSymbolicLink())
        return read->isSymbolicLink() && wrapper->symbolicLinkDestinationURL() &&
               wrapper->symbolicLinkDestinationURL()->isEqual(read->symbolicLinkDestinationURL());
    // What is neither file nor link is taken as a folder. Equal counts plus a match for each key
    // mean neither side has an extra member.
    NSDictionary* members = wrapper->fileWrappers();
    NSDictionary* readMembers = read->fileWrappers();
    if (!read->isDirectory() || members->count() != readMembers->count())
        return false;
    for (const auto& entry : *members) {
        auto* readMember = cast<NSFileWrapper>(readMembers->objectForKey(entry.key));
        if (!readMember || !sameContents(cast<NSFileWrapper>(entry.value.get()), readMember))
            return false;
    }
    return true;
}

}  // namespace

bool matchesContentsOfURL(NSFileWrapper* self, NSURL* url) {
    // An item that cannot be read counts as not matching, and the reason is not reported.
    Ref<NSFileWrapper> read = NSFileWrapper::initWithURL_options_error(url, 0, nullptr);
    return read && sameContents(self, read);
}
