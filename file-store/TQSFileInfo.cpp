/*
 * Builds records that describe one file or folder and answers questions about their names, types
 * and order. A record starts from a URL or a local path; its name is settled then, given by the
 * caller or cut out of the URL, and the extension, type identifier, name order and descriptions
 * are read from it. Only a path-based record's URL waits: originalURL makes it once, so threads
 * sharing a record get the same object.
 */
#include "file-store/TQSFileInfo.h"

#include "file-store/TQSNameEscaping.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQSFileInfo, TQObject)

namespace {

Ref<NSString> copied(NSString* text) { return text ? cast<NSString>(text->copy()) : nullptr; }

}  // namespace

namespace {

// Where the extension starts in a name; the name's end when it has none.
size_t extensionStart(std::u16string_view text) {
    size_t dot = text.rfind(u'.');
    // A leading dot starts no extension, so ".zip" has none, and a "/" after the dot means the dot
    // belongs to an earlier component, as in "a.b/zip".
    if (dot == std::u16string_view::npos || dot == 0 || text.find(u'/', dot) != std::u16string_view::npos)
        return text.size();
    // For "a.zip.txt" the last dot is at 5, giving 6 and "txt". For "a." the result equals the
    // length, the same answer as for no dot at all.
    return dot + 1;
}

}  // namespace

Ref<NSString> TQSPathExtension(NSString* name) {
    std::u16string_view text = name ? name->characters() : std::u16string_view();
    size_t start = extensionStart(text);
    return start == text.size() ? NSString::string() : NSString::stringWithUTF16(std::u16string(text.substr(start)));
}

bool TQSNameHasExtension(NSString* name, NSString* extension) {
    if (!extension)
        return false;
    if (!name)
        return extension->length() == 0;
    // Compared in place: a listing asks this of every name in a folder.
    NSUInteger start = extensionStart(name->characters());
    // The range runs to the name's end, so "a.zipx" does not match "zip"; without an extension it
    // is empty and matches only an empty one.
    return name->compare_options_range(extension, NSCaseInsensitiveSearch, NSRange{start, name->length() - start}) ==
           NSOrderedSame;
}

Ref<TQSFileInfo> TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate_eTag(
    NSURL* url, NSString* name, bool exists, bool directory, int64_t size, NSDate* lastModifiedDate, NSString* eTag) {
    auto info = make<TQSFileInfo>();
    info->_originalURL = url;
    // Only a null name is replaced; an empty one is kept.
    info->_name = name ? copied(name) : nameForURL(url);
    info->_exists = exists;
    info->_directory = directory;
    info->_size = size;
    info->_lastModifiedDate = lastModifiedDate;
    info->_eTag = copied(eTag);
    return info;
}

Ref<TQSFileInfo> TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
    NSURL* url, NSString* name, bool exists, bool directory, int64_t size, NSDate* lastModifiedDate) {
    return initWithOriginalURL_name_exists_directory_size_lastModifiedDate_eTag(url, name, exists, directory, size,
                                                                              lastModifiedDate, nullptr);
}

Ref<TQSFileInfo> TQSFileInfo::initWithLocalPath_name_exists_directory_size_lastModifiedDate(
    NSString* path, NSString* name, bool exists, bool directory, int64_t size, NSDate* lastModifiedDate) {
    auto info = make<TQSFileInfo>();
    info->_localPath = path;
    info->_name = copied(name);
    info->_exists = exists;
    info->_directory = directory;
    info->_size = size;
    info->_lastModifiedDate = lastModifiedDate;
    return info;
}

NSURL* TQSFileInfo::originalURL() const {
    if (_localPath)
        std::call_once(_originalURLMade,
                       [this] { _originalURL = NSURL::fileURLWithPath_isDirectory(_localPath, _directory); });
    return _originalURL;
}

Ref<NSString> TQSFileInfo::nameForURL(NSURL* url) {
    if (!url)
        return nullptr;
    // The escaped path, so that an escaped "/" stays inside its component.
    NSString* string = url->absoluteString();
    NSRange path = TQSURLPathRange(string);
    if (path.location == static_cast<NSUInteger>(NSNotFound))
        return NSString::string();
    std::u16string_view text = string->characters().substr(path.location);
    // Query and fragment go first, as a "/" inside them would otherwise be taken for the last
    // separator.
    text = text.substr(0, text.find_first_of(u"?#"));
    if (text.ends_with(u'/'))
        text.remove_suffix(1);
    size_t slash = text.rfind(u'/');
    if (slash != std::u16string_view::npos)
        text.remove_prefix(slash + 1);
    return TQSDecodeFileName(NSString::stringWithUTF16(std::u16string(text)));
}

bool TQSFileInfo::hasExtension(NSString* extension) const {
    return TQSNameHasExtension(_name, extension);
}

Ref<NSString> TQSFileInfo::UTI() const {
    return TQUTIForFileExtensionIsDirectory(TQSPathExtension(_name), _directory);
}

NSComparisonResult TQSFileInfo::compareByName(TQSFileInfo* other) const {
    return _name->localizedStandardCompare(other ? other->_name.get() : nullptr);
}

NSComparisonResult TQSFileInfo::compareByURLPath(TQSFileInfo* other) const {
    NSURL* url = originalURL();
    NSURL* otherURL = other ? other->originalURL() : nullptr;
    NSString* otherPath = otherURL ? otherURL->path() : nullptr;
    // A missing URL counts as an empty path, so two records without one compare as equal.
    return (url ? url->path() : NS(""))->compare(otherPath ? otherPath : NS(""));
}

Ref<NSString> TQSFileInfo::shortDescription() { return _name; }

Ref<NSString> TQSFileInfo::descriptionWithLocale_indent(NSObject*, NSUInteger) { return _name; }
