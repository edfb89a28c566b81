#pragma once
// Reading an attachment's files out of a transaction zip. The entries come from other devices,
// so a name that could leave the attachment's folder, or a link pointing out of it, fails as an
// unreadable entry does.
#include "file-store/Zip/YJUnzipArchive.h"
#include "platform/Foundation/NSFileWrapper.h"

// "data/<identifier>/": the folder of an attachment's files inside a transaction zip.
Ref<NSString> TQMAttachmentDataPrefix(NSString* persistentIdentifier);

// The entry as a wrapper named by the last part of its name: an empty directory, a link to the
// relative path its data holds, or a file holding its data. Null (with the reason logged) when
// it cannot be read, or its name or link target would leave the attachment under the prefix.
Ref<NSFileWrapper> TQMAttachmentWrapperForUnzipEntry(YJUnzipEntry* entry, YJUnzipArchive* archive, NSString* prefix,
                                                     Ref<NSError>* outError);

// The entries under the prefix (in archive order) gathered into one tree; the result is the
// top-level item of the first entry; an entry for the prefix's own folder is passed over. Null when any entry fails, or when two entries claim one
// place in the tree.
Ref<NSFileWrapper> TQMAttachmentFileWrapperFromUnzipEntries(NSArray* entries, YJUnzipArchive* archive,
                                                            NSString* prefix, Ref<NSError>* outError);
