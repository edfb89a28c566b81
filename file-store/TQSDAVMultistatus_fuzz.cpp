// Feeds arbitrary bytes to the PROPFIND reply reader as the reply's body, against one of a few
// folder URLs chosen by the first byte. Whatever the body says, every record it answers must
// name the folder or an item under it on the same scheme, host and port.
#include <cstddef>
#include <cstdint>
#include <string>

#include "file-store/TQSDAVMultistatus.h"
#include "file-store/TQSFileInfo.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSNumber.h"

namespace {

bool sameValue(NSObject* a, NSObject* b) { return a == b || (a && b && a->isEqual(b)); }

// "%2e" counts as "." here: a server may decode it before it resolves the path.
bool hasParentSegment(std::string path) {
    for (size_t at = path.find('%'); at != std::string::npos; at = path.find('%', at + 1)) {
        if (path.compare(at, 3, "%2e") == 0 || path.compare(at, 3, "%2E") == 0)
            path.replace(at, 3, ".");
    }
    return path == ".." || path.find("/../") != std::string::npos || path.rfind("../", 0) == 0 ||
           (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    static const char* const folders[] = {"http://127.0.0.1:8080/dav/folder/", "https://example.org/sync/",
                                          "http://[::1]/a%20b/c/", "http://host/"};
    if (length == 0)
        return 0;
    Ref<NSURL> base = NSURL::URLWithString(NSString::stringWithUTF8String(folders[bytes[0] % 4]));
    auto document = make<TQXMLDocument>();
    if (!document->initWithData_whitespaceBehavior_error(NSData::dataWithBytes_length(bytes + 1, length - 1),
                                                         TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior(), nullptr))
        return 0;
    Ref<NSError> error;
    Ref<NSArray> records = TQSFileInfosFromDAVMultistatus(document, base, base, &error);
    if (!records) {
        if (!error)
            __builtin_trap();
        return 0;
    }
    std::string folderPath = base->path()->UTF8String();
    for (const id& object : *records) {
        auto* record = cast<TQSFileInfo>(object.get());
        NSURL* url = record ? record->originalURL() : nullptr;
        if (!url || !sameValue(url->scheme(), base->scheme()) || !sameValue(url->host(), base->host()) ||
            !sameValue(url->port(), base->port()))
            __builtin_trap();
        std::string path = url->path()->UTF8String();
        if ((path.rfind(folderPath, 0) != 0 && path + "/" != folderPath) || hasParentSegment(path))
            __builtin_trap();
    }
    return 0;
}
