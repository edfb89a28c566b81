#pragma once
// The file-system side of a metadata query: walks folders for the items in them and watches
// every folder with inotify, turning the kernel's events into the paths that changed. An item
// is a file, or a package (a folder whose name has an extension), which is one item however
// many files it holds; names that begin with "." are nobody's items. Not thread-safe: one
// thread uses a watch at a time.
#include <map>
#include <set>
#include <string>
#include <vector>

class CloudFolderWatch {
public:
    CloudFolderWatch();
    ~CloudFolderWatch();
    CloudFolderWatch(const CloudFolderWatch&) = delete;
    CloudFolderWatch& operator=(const CloudFolderWatch&) = delete;

    // The inotify descriptor, readable when events wait; -1 when inotify could not be had.
    int descriptor() const { return _descriptor; }
    // Watches the folder and every folder below it, and adds the item paths found to items.
    void walk(const std::string& folder, std::vector<std::string>& items);
    // Reads the waiting events: the paths they name (each folder's entry, or the folder itself).
    // overflowed is set when the kernel dropped events and everything must be walked again.
    std::set<std::string> readChanges(bool& overflowed);
    // The item a changed path belongs to: the outermost package around it below a root, else the
    // path itself; empty for a path that is no one's item.
    static std::string owningItem(const std::string& path, const std::vector<std::string>& roots);
    static bool isPackageName(const std::string& name);
    // The folders directly in the folder, by name.
    static void listFolders(const std::string& folder, std::vector<std::string>& folders);

private:
    int _descriptor;
    std::map<int, std::string> _folders;
};
