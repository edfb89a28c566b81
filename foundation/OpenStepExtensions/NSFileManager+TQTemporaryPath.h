#pragma once
// NSFileManager(TQTemporaryPath): file names that no file has yet, paths at which a file is
// written before it goes to its final place, and the replacement or exchange of one file by
// another in one step.
//
// Writing a file that must never be found half-written (a transaction zip, an archive entry):
//   1. temporaryPathForWritingToPath_allowOriginalDirectory_error(manager, finalPath, true, &error)
//      reserves an empty file under a fresh name in the application's private temporary folder,
//      which lies on the file system of the final path (or, when it does not, beside the final
//      path);
//   2. write the file there and close it;
//   3. when finalPath exists, replaceFileAtPath_withFileAtPath_error(manager, finalPath, temporary,
//      &error) renames the new file over it; otherwise rename(2) it to finalPath. Either way the
//      final path holds the whole old file or the whole new one at every moment, also after a
//      crash or a power loss: the new file's data reach the disk before it takes the place.
//
// Failures are errors of TQErrorDomain over the error already in the out-parameter: code 8 when
// no free name was found or the check of a name failed, code 7 when a file could not be moved.
#include "platform/Foundation/NSFileManager.h"

// Numbered names. The characters of the range are replaced by a counter that starts at 1 on
// every call ("report-######.txt" gives "report-1.txt", "report-2.txt", ...), and the first
// variant at which nothing exists (following symbolic links) is answered. One process-wide lock
// serializes these searches; a name is only free at the moment of the search. A range outside
// the template raises NSRangeException.
Ref<NSString> tempFilenameFromTemplate_andRange(NSFileManager* self, NSString* templatePath, NSRange range);
// The six characters starting at the position.
Ref<NSString> tempFilenameFromTemplate_andPosition(NSFileManager* self, NSString* templatePath, NSInteger position);
// The first occurrence of the substring; null for a null template.
Ref<NSString> tempFilenameFromTemplate_andSubstring(NSFileManager* self, NSString* templatePath, NSString* substring);
// The placeholder "######".
Ref<NSString> tempFilenameFromHashesTemplate(NSFileManager* self, NSString* templatePath);

// Whether the name is free. With create the name is taken by creating an empty file exclusively
// (O_EXCL: an existing file or symbolic link, dangling or not, counts as taken), which is the only
// check that holds between processes; without it the name is free only at the moment of the
// check. A taken name answers false with no error; a failed check answers false with code 8 over
// the POSIX error. The out-parameter is cleared first.
[[nodiscard]] bool TQTryUniqueFilename(NSFileManager* self, NSString* path, bool create, Ref<NSError>* outError);

// A path that was free at its check, reserved as an empty file with create: the wanted path
// itself when allowOriginal allows it and it is free, else up to ten numbered variants made by
// cutting the last component at its first "." ("notes.tar.gz" gives "notes-1.tar.gz", "README"
// gives "README-1").
Ref<NSString> uniqueFilenameFromName_allowOriginal_create_error(NSFileManager* self, NSString* path, bool allowOriginal,
                                                                bool create, Ref<NSError>* outError);
// allowOriginal and create.
Ref<NSString> uniqueFilenameFromName_error(NSFileManager* self, NSString* path, Ref<NSError>* outError);

// The folder for temporary files bound for the path: the application's private temporary folder
// when it lies on the path's file system (or the path's folder does not exist yet), else the
// path's own folder, so that the finished file moves into place by rename. Never fails; the
// error is left untouched.
Ref<NSString> temporaryDirectoryForFileSystemContainingPath_error(NSFileManager* self, NSString* path,
                                                                  Ref<NSError>* outError);
// A free numbered variant of the path's last component in that folder ("x.zip" gives "x-1.zip"),
// never the wanted name itself; with create it is reserved as an empty file. When that fails and
// allowOriginalDirectory allows it, a numbered sibling of the path in its own folder.
Ref<NSString> temporaryPathForWritingToPath_allowOriginalDirectory_create_error(NSFileManager* self, NSString* path,
                                                                                bool allowOriginalDirectory,
                                                                                bool create, Ref<NSError>* outError);
// With create.
Ref<NSString> temporaryPathForWritingToPath_allowOriginalDirectory_error(NSFileManager* self, NSString* path,
                                                                         bool allowOriginalDirectory,
                                                                         Ref<NSError>* outError);

// Puts the file at newPath in the place of the file at originalPath; both must exist. A new file on
// another file system is first moved beside the original under a free name (copied, flushed to
// disk, then removed from its old place). Then, with deleteOriginal, one rename puts it over the
// original, which is gone; without, the two names are exchanged in one step (renameat2 with
// RENAME_EXCHANGE, or exchangeFilesThroughAside where the file system cannot), so the old file
// ends at the new file's path. Answers false with the attribute error when a file is missing, and
// with code 7 when a move failed; the original path then still holds the old file.
[[nodiscard]] bool exchangeFileAtPath_withFileAtPath_deleteOriginal_error(NSFileManager* self, NSString* originalPath,
                                                                          NSString* newPath, bool deleteOriginal,
                                                                          Ref<NSError>* outError);
// deleteOriginal: afterwards originalPath holds the new file and newPath is gone.
[[nodiscard]] bool replaceFileAtPath_withFileAtPath_error(NSFileManager* self, NSString* originalPath,
                                                          NSString* newPath, Ref<NSError>* outError);
// Afterwards originalPath holds the new file and newPath the old one.
[[nodiscard]] bool exchangeFileAtPath_withFileAtPath_error(NSFileManager* self, NSString* originalPath,
                                                           NSString* newPath, Ref<NSError>* outError);

// The exchange of two files on one file system for file systems that cannot swap two names: the
// old file gets a second name beside it (a hard link, else a copy), the new file is renamed over
// the original, and the old file's second name is renamed to the new file's path. The original
// path holds one of the two files at every moment; a crash may leave the second name behind.
[[nodiscard]] bool exchangeFilesThroughAside(NSFileManager* self, NSString* originalPath, NSString* newPath,
                                             Ref<NSError>* outError);
