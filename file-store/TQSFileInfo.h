#pragma once
// What a file manager knows of one file or folder. Immutable.
#include <mutex>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSURL.h"

class TQSFileInfo : public TQObject {
    VORN_DECLARE_CLASS(TQSFileInfo)
public:
    // A missing name is made from the URL by nameForURL.
    static Ref<TQSFileInfo> initWithOriginalURL_name_exists_directory_size_lastModifiedDate_eTag(
        NSURL* url, NSString* name, bool exists, bool directory, int64_t size, NSDate* lastModifiedDate, NSString* eTag);
    static Ref<TQSFileInfo> initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
        NSURL* url, NSString* name, bool exists, bool directory, int64_t size, NSDate* lastModifiedDate);

    // A local item's record whose file URL is made from its path when first asked for: a listed
    // folder's records are mostly read by name only.
    static Ref<TQSFileInfo> initWithLocalPath_name_exists_directory_size_lastModifiedDate(
        NSString* path, NSString* name, bool exists, bool directory, int64_t size, NSDate* lastModifiedDate);

    // The last component of the URL's path (one trailing "/" ignored), its percent escapes decoded
    // until none is left; escapes of "/" and NUL stay, so a name never holds a path separator.
    static Ref<NSString> nameForURL(NSURL* url);

    NSURL* originalURL() const;
    NSString* name() const { return _name; }
    bool exists() const { return _exists; }
    bool isDirectory() const { return _directory; }
    int64_t size() const { return _size; }
    NSDate* lastModifiedDate() const { return _lastModifiedDate; }
    NSString* eTag() const { return _eTag; }

    // Whether the name's extension equals the given one without regard to case.
    bool hasExtension(NSString* extension) const;
    // The type identifier of the name's extension, conforming to a folder or to data as the record
    // says; null when no known type has that extension.
    Ref<NSString> UTI() const;
    // The order a file browser shows names in.
    NSComparisonResult compareByName(TQSFileInfo* other) const;
    NSComparisonResult compareByURLPath(TQSFileInfo* other) const;

    Ref<NSString> shortDescription() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;

private:
    Ref<NSString> _localPath;
    mutable std::once_flag _originalURLMade;
    mutable Ref<NSURL> _originalURL;
    Ref<NSString> _name;
    bool _exists = false;
    bool _directory = false;
    int64_t _size = 0;
    Ref<NSDate> _lastModifiedDate;
    Ref<NSString> _eTag;
};

// The extension of a name: what follows its last "." when that is not the first character.
Ref<NSString> TQSPathExtension(NSString* name);
// Whether a name's extension equals the given one without regard to case; never for a null one.
bool TQSNameHasExtension(NSString* name, NSString* extension);
