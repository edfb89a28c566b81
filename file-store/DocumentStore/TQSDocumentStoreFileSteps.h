#pragma once
// The file steps of the store's operations, each made so that a crash at any point leaves every
// document whole under its old or its new name: copies are written under a hidden staging name in
// the destination folder, flushed with their folder and only then renamed into place, and no
// rename replaces a file it was not meant to.
#include <string>

// Names that begin with this are staged copies, never documents: the walk passes them over and a
// new store removes those a crash left behind.
inline constexpr const char* TQSDocumentStoreStagingPrefix = ".tqs-staged-";

// Copies the file or folder tree at source under the name into a new hidden staging folder in the
// folder, every file and folder of it flushed to disk, and answers the staged path; empty with
// errno set on failure (nothing left behind).
std::string TQSDocumentStoreStageCopy(const std::string& source, const std::string& folder, const std::string& name);
// Removes the staging folder of a staged path, with whatever is still in it.
void TQSDocumentStoreEndStaging(const std::string& staged);

// Renames without replacing: false with errno EEXIST when the destination is taken.
bool TQSDocumentStoreRenameNoReplace(const std::string& from, const std::string& to);
// Swaps the two names in one step: both must exist.
bool TQSDocumentStoreRenameExchange(const std::string& first, const std::string& second);
// Flushes a folder's list of names, so a rename in it survives a crash.
void TQSDocumentStoreSyncFolder(const std::string& folder);
// Removes a file or a folder tree; false with errno set on failure (ENOENT when nothing is there).
bool TQSDocumentStoreRemoveItem(const std::string& path);
// Whether a name is that of a copy a crash may leave behind: a staged copy, or the copy that
// putting a file version in place makes beside the file, once its process has ended.
bool TQSDocumentStoreIsLeftoverCopyName(const std::string& name);
// Removes the staged copies, and the version copies, a crash left anywhere under the folder.
void TQSDocumentStoreRemoveStagedCopies(const std::string& folder);
