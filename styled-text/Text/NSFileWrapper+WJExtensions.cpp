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
