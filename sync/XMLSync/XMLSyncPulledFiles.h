#pragma once
// Transactions pulled into the local folder as one batch. Each file is written under a temporary
// name beside its own and its write-back started; once all are written they are flushed to disk
// together, renamed into place and the folder flushed. A file under a transaction's name is thus
// always whole and on disk, and a batch costs the disk about one journal commit rather than one
// per file. Temporaries not moved into place are removed when the batch goes away.
#include <string>
#include <vector>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

class XMLSyncPulledFiles {
public:
    XMLSyncPulledFiles() = default;
    ~XMLSyncPulledFiles();
    XMLSyncPulledFiles(const XMLSyncPulledFiles&) = delete;
    XMLSyncPulledFiles& operator=(const XMLSyncPulledFiles&) = delete;

    // Writes the data for the file URL under a temporary name; false with the error.
    [[nodiscard]] bool writeData_toURL_error(NSData* data, NSURL* url, Ref<NSError>* outError);
    // Flushes every written file, renames each into place in the order written, then flushes the
    // folder holding them; false with the first failure.
    [[nodiscard]] bool moveIntoPlaceInFolder_error(NSURL* folderURL, Ref<NSError>* outError);

private:
    struct Staged {
        std::string temporary;
        std::string target;
    };
    std::vector<Staged> _staged;
    // The staged files before this index are in place.
    size_t _placed = 0;
};
