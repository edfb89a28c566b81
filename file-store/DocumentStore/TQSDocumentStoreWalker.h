#pragma once
// The walk of a scope's folder for documents, on the store's serial queue. What it reports:
// ordinary files, and packages (folders whose type is a package) as single entries. It enters
// plain folders and group folders (extension "folder"), whose documents a merge groups; a group
// folder itself is never a document. It skips "Inbox" and what is in it, items whose type cannot
// be told, and symbolic links that lead out of the walked folder or to a folder in it (which the
// walk reaches by its own path).
#include <functional>
#include <string>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSURL.h"

struct TQSDocumentStoreWalkedFile {
    // As the walk spelled it; a URL is made only for what needs one.
    std::string path;
    // The path with symbolic links resolved: two spellings of one file have one key.
    std::string key;
    Ref<NSDate> modificationDate;
};

void TQSDocumentStoreWalkFolder(NSURL* folderURL, const std::function<void(TQSDocumentStoreWalkedFile&)>& visit);

// The standardized path of a file URL with its symbolic links resolved (of its folder when the
// file itself is gone) and without a trailing "/".
std::string TQSDocumentStorePathKey(NSURL* url);
