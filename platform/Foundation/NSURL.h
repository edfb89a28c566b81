#pragma once
// A URL: an absolute string with its parts (scheme, user, password, host, port, path, query,
// fragment) read out as RFC 3986 lays them down.
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSString.h"

class NSError;
class NSNumber;
class NSString;

// Resource keys of file URLs (NSURLResourceValues.cpp).
inline constexpr NSString* NSURLNameKey = NS("NSURLNameKey");
inline constexpr NSString* NSURLIsDirectoryKey = NS("NSURLIsDirectoryKey");
inline constexpr NSString* NSURLFileSizeKey = NS("NSURLFileSizeKey");
inline constexpr NSString* NSURLContentModificationDateKey = NS("NSURLContentModificationDateKey");
inline constexpr NSString* NSURLIsUbiquitousItemKey = NS("NSURLIsUbiquitousItemKey");
inline constexpr NSString* NSURLUbiquitousItemIsDownloadedKey = NS("NSURLUbiquitousItemIsDownloadedKey");
inline constexpr NSString* NSURLUbiquitousItemIsDownloadingKey = NS("NSURLUbiquitousItemIsDownloadingKey");
inline constexpr NSString* NSURLUbiquitousItemIsUploadedKey = NS("NSURLUbiquitousItemIsUploadedKey");
inline constexpr NSString* NSURLUbiquitousItemIsUploadingKey = NS("NSURLUbiquitousItemIsUploadingKey");
inline constexpr NSString* NSURLUbiquitousItemHasUnresolvedConflictsKey = NS("NSURLUbiquitousItemHasUnresolvedConflictsKey");

class NSURL : public NSObject {
    VORN_DECLARE_CLASS(NSURL)
public:
    // Null for text that is not a URL (no scheme, or characters a URL cannot hold).
    [[nodiscard]] static Ref<NSURL> URLWithString(NSString* string);
    // A file URL for an absolute path; a relative path is taken from the current directory.
    [[nodiscard]] static Ref<NSURL> fileURLWithPath(NSString* path);
    [[nodiscard]] static Ref<NSURL> fileURLWithPath_isDirectory(NSString* path, bool isDirectory);
    // A file URL whose path is the relative path as it stands ("file:a/b"), for the destination
    // of a symbolic link that points within its own folder; null for an absolute path.
    [[nodiscard]] static Ref<NSURL> fileURLWithRelativePath(NSString* path);
    // A relative reference without a scheme ("a/b.dtd"), as a document type's system identifier
    // may be: its absolute string and its path are the text. Null for text that has a scheme, is
    // empty or holds characters a URL cannot hold.
    [[nodiscard]] static Ref<NSURL> URLWithRelativeString(NSString* string);

    NSString* absoluteString() const { return _absoluteString; }
    NSString* scheme() const { return _scheme; }
    NSString* user() const { return _user; }
    NSString* password() const { return _password; }
    NSString* host() const { return _host; }
    NSNumber* port() const { return _port; }
    // Percent-decoded.
    NSString* path() const { return _path; }
    NSString* query() const { return _query; }
    NSString* fragment() const { return _fragment; }
    bool isFileURL() const;
    // The value of a resource key for the item of a file URL (null for a key it does not have);
    // false with an error when the item cannot be read.
    bool getResourceValue_forKey_error(Ref<NSObject>* value, NSString* key, Ref<NSError>* outError);

    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    Ref<NSString> _absoluteString;
    Ref<NSString> _scheme;
    Ref<NSString> _user;
    Ref<NSString> _password;
    Ref<NSString> _host;
    Ref<NSNumber> _port;
    Ref<NSString> _path;
    Ref<NSString> _query;
    Ref<NSString> _fragment;
};
