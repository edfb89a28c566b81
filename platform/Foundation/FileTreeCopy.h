#pragma once
// Walking and copying trees of folders, files and links for the file operations of the platform.
#include <string>
#include <vector>

namespace vorn {

// The entry names of a folder sorted by their bytes, or false with errno set.
bool readDirectoryNames(const std::string& path, std::vector<std::string>& names);

// Copies an item with its folders, files and links, keeping modes and modification dates, and
// syncs every file and folder it makes. False with errno set; what was copied is left for the
// caller to remove.
bool copyFileTree(const std::string& from, const std::string& to);

// Syncs a folder's entries, so that a rename into it outlasts a power loss. False with errno set.
bool syncDirectory(const std::string& path);

}  // namespace vorn
