#pragma once
// Extra file-manager operations of the application.
class NSError;
class NSFileManager;
class NSString;
template <class T>
class Ref;

// The extended attribute that tells backup tools to leave the file out.
inline constexpr const char* ExcludedFromBackupAttributeName = "user.vornix.excluded-from-backup";

// Marks the file as excluded from backups; false with a POSIX error naming the path when the
// attribute cannot be set.
bool addExcludedFromBackupAttributeToItemAtPath_error(NSFileManager* self, NSString* path, Ref<NSError>* outError);
