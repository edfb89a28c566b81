#pragma once
// An item of the file system held in memory: a regular file with its contents, a symbolic link
// with its destination, or a folder of named child wrappers. Wrappers carry the names and
// attributes (such as NSFileModificationDate) the item is to have when written.
//
// The serialized form is a wrapper tree in one block of bytes, for storing or passing along
// whole: kind, preferred file name, modification date, then the contents, the link's
// destination path or the children. It reads back only what it could have written: children
// with usable names, all of them distinct, nested at most maxSerializedDepth deep.
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

inline constexpr NSUInteger NSFileWrapperWritingAtomic = 1 << 0;

class NSFileWrapper : public NSObject {
    VORN_DECLARE_CLASS(NSFileWrapper)
public:
    enum class Kind { RegularFile, SymbolicLink, Directory };

    explicit NSFileWrapper(Kind kind) : _kind(kind) {}

    static Ref<NSFileWrapper> initRegularFileWithContents(NSData* contents);
    static Ref<NSFileWrapper> initSymbolicLinkWithDestinationURL(NSURL* destination);
    // The children under their names; each child's preferred file name becomes its key's name.
    static Ref<NSFileWrapper> initDirectoryWithFileWrappers(NSDictionary* childrenByName);
    // Null for data that is not a serialized wrapper tree.
    [[nodiscard]] static Ref<NSFileWrapper> initWithSerializedRepresentation(NSData* data);

    static constexpr int maxSerializedDepth = 64;

    // The item at the URL, read whole: a folder with everything in it, a symbolic link as a link.
    [[nodiscard]] static Ref<NSFileWrapper> initWithURL_options_error(NSURL* url, NSUInteger options,
                                                                      Ref<NSError>* outError);
    // Writes the item at the URL. With NSFileWrapperWritingAtomic it is first written whole
    // beside the URL under a temporary name and then takes the place of what is there in one
    // step (an exchange, for a folder over a folder), so a crash leaves the old item or the new
    // one, never a mix. The original contents URL is accepted and not used.
    [[nodiscard]] bool writeToURL_options_originalContentsURL_error(NSURL* url, NSUInteger options,
                                                                    NSURL* originalContentsURL, Ref<NSError>* outError);

    bool isRegularFile() const { return _kind == Kind::RegularFile; }
    bool isSymbolicLink() const { return _kind == Kind::SymbolicLink; }
    bool isDirectory() const { return _kind == Kind::Directory; }

    // Null for the kinds that have none.
    NSData* regularFileContents() const { return _contents; }
    NSURL* symbolicLinkDestinationURL() const { return _destination; }
    NSDictionary* fileWrappers() const { return _children; }
    // Adds a child to a directory under its preferred file name and answers that name; null
    // for a wrapper that is not a directory, a child without a usable name or a name in use.
    NSString* addFileWrapper(NSFileWrapper* child);
    // Adds a child as addFileWrapper does, except that a name in use gives the child a name of
    // its own: the preferred name with " 2", " 3"... before its extension. The child's file name
    // becomes the name the directory holds it by, which is also the name it is written under.
    NSString* addFileWrapperUnderUniqueName(NSFileWrapper* child);
    // Takes the child (that very wrapper) out of the directory.
    void removeFileWrapper(NSFileWrapper* child);

    Ref<NSData> serializedRepresentation();
    // A name a directory can hold: not empty, ".", "..", nor holding "/" or NUL.
    static bool isUsableChildName(NSString* name);

    NSString* filename() const { return _filename; }
    void setFilename(NSString* name);
    NSString* preferredFilename() const { return _preferredFilename; }
    void setPreferredFilename(NSString* name);
    // Never null.
    NSDictionary* fileAttributes() const { return _attributes; }
    void setFileAttributes(NSDictionary* attributes);

private:
    Kind _kind;
    Ref<NSData> _contents;
    Ref<NSURL> _destination;
    Ref<NSMutableDictionary> _children;
    Ref<NSString> _filename;
    Ref<NSString> _preferredFilename;
    Ref<NSDictionary> _attributes = NSDictionary::dictionary();
};
