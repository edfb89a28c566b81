/*
 * Turns a link's destination into entry data or into a link wrapper. The destination is kept as
 * text and is not looked up on disk, so a dangling or relative link can be written too.
 */
#include "file-store/Zip/YJZipLinkMember.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileWrapper.h"

VORN_DEFINE_CLASS(YJZipLinkMember, YJZipMember)

Ref<YJZipLinkMember> YJZipLinkMember::initWithName_date_destination(NSString* name, NSDate* date,
                                                                    NSString* destination) {
    auto member = make<YJZipLinkMember>(name, date);
    // Null becomes an empty string, because both methods below use _destination without a check.
    member->_destination = destination ? cast<NSString>(destination->copy()) : NSString::string();
    return member;
}

bool YJZipLinkMember::appendToZipArchive_fileNamePrefix_error(YJZipArchive* archive, NSString* prefix,
                                                              Ref<NSError>* outError) {
    // The length must count UTF-8 bytes, not characters: "../contents.xml" gives 15, while an
    // accented letter adds two or more.
    std::string bytes = _destination->UTF8String();
    return archive->appendEntryNamed_fileType_contents_date_error(
        fullNameWithPrefix(prefix), NSFileTypeSymbolicLink,
        NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size())), date(), outError);
}

Ref<NSFileWrapper> YJZipLinkMember::fileWrapperRepresentation() {
    Ref<NSFileWrapper> wrapper = NSFileWrapper::initSymbolicLinkWithDestinationURL(NSURL::fileURLWithPath(_destination));
    wrapper->setFilename(name());
    wrapper->setPreferredFilename(name());
    return wrapper;
}
