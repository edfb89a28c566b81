/*
 * Chooses between the binary and the XML property list code, for writing by the requested format
 * and for reading by the first bytes of the data. The chosen reader or writer reports a failure as
 * text, which fillError() wraps in an NSError in the Cocoa domain, while the caller gets null.
 */
#include "platform/Foundation/NSPropertyListSerialization.h"

#include "platform/Foundation/BinaryPropertyList.h"
#include "platform/Foundation/PropertyListValue.h"
#include "platform/Foundation/XMLPropertyList.h"

namespace {

// A caller that passes no place for the error still learns of the failure from the null result.
void fillError(Ref<NSError>* outError, NSInteger code, const std::string& reason) {
    if (!outError)
        return;
    Ref<NSString> description = NSString::stringWithUTF8String(reason);
    *outError = NSError::errorWithDomain_code_userInfo(
        NSCocoaErrorDomain, code, NSDictionary::dictionaryWithPairs({{NSLocalizedDescriptionKey, description}}));
}

}  // namespace

Ref<NSData> NSPropertyListSerialization::dataWithPropertyList_format_options_error(NSObject* plist,
                                                                                   NSPropertyListFormat format,
                                                                                   NSUInteger, Ref<NSError>* outError) {
    std::vector<uint8_t> bytes;
    std::string reason;
    bool written = false;
    if (format == NSPropertyListBinaryFormat_v1_0)
        written = writeBinaryPropertyList(plist, bytes, reason);
    else if (format == NSPropertyListXMLFormat_v1_0)
        written = writeXMLPropertyList(plist, bytes, reason);
    else
        reason = "unknown property list format";
    // An unknown format ends here too, with written still false and its own reason.
    if (!written) {
        fillError(outError, NSPropertyListWriteInvalidError, reason);
        return nullptr;
    }
    return make<NSData>(std::move(bytes));
}

id NSPropertyListSerialization::propertyListWithData_options_format_error(NSData* data, NSUInteger,
                                                                          NSPropertyListFormat* format,
                                                                          Ref<NSError>* outError) {
    std::string_view bytes = data ? data->view() : std::string_view();
    // The header alone decides: damaged binary data is not tried as XML, and null or empty data
    // goes to the XML reader.
    bool binary = bytes.starts_with(BinaryPropertyListHeader);
    std::string reason;
    id plist = binary ? readBinaryPropertyList(bytes, reason) : readXMLPropertyList(bytes, reason);
    if (!plist) {
        fillError(outError, NSPropertyListReadCorruptError, reason);
        return nullptr;
    }
    // Set only after a successful read, so on failure the caller's variable keeps its old value.
    if (format)
        *format = binary ? NSPropertyListBinaryFormat_v1_0 : NSPropertyListXMLFormat_v1_0;
    return plist;
}

bool NSPropertyListSerialization::propertyList_isValidForFormat(NSObject* plist, NSPropertyListFormat format) {
    // The check returns a description of the problem, so an empty text means valid. Each format
    // has a check of its own, and an unknown format is not valid for anything.
    if (format == NSPropertyListXMLFormat_v1_0)
        return xmlPropertyListProblem(plist).empty();
    return format == NSPropertyListBinaryFormat_v1_0 && propertyListProblem(plist).empty();
}
