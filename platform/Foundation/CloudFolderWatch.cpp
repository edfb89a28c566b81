/*
 * Lists the items below a folder while putting an inotify watch on the folders it passes, then
 * turns queued events back into full paths. walk fills the map from watch descriptor to folder
 * path, and readChanges needs that map because an event carries a descriptor and an entry name but
 * no folder path. owningItem reduces a changed path to the item it lies in, by the same package
 * and hidden-name rules as walk. Without an inotify descriptor the listing still works.
 */
#include "platform/Foundation/CloudFolderWatch.h"

#include <dirent.h>
#include <errno.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/Foundation/FilePresenterRegistry.h"

namespace {

constexpr uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

CloudFolderWatch::CloudFolderWatch() : _descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

CloudFolderWatch::~CloudFolderWatch() {
    if (_descriptor >= 0)
        close(_descriptor);
}

bool CloudFolderWatch::isPackageName(const std::string& name) {
    size_t dot = name.rfind('.');
    // The dot needs something on both sides: "a.txt" qualifies, while ".hidden", "name" and
    // "name." do not.
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

void CloudFolderWatch::walk(const std::string& folder, std::vector<std::string>& items) {
    if (_descriptor >= 0) {
        // The watch comes before the listing, so an entry created while the folder is being read
        // is listed, reported or both, but not lost.
        int watch = inotify_add_watch(_descriptor, folder.c_str(), watchedEvents);
        if (watch >= 0)
            _folders[watch] = folder;
    }
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        std::string path = folder + "/" + name;
        struct stat status;
        // lstat does not follow links: a symbolic link to a folder becomes an item and is not
        // descended into, so a link cycle cannot trap the recursion.
        if (lstat(path.c_str(), &status) != 0)
            continue;
        if (!S_ISDIR(status.st_mode)) {
            items.push_back(path);
            continue;
        }
        if (isPackageName(name))
            items.push_back(path);
        // Inside a package too, so that a change within it is heard; its files are not items.
        std::vector<std::string> inside;
        walk(path, inside);
        if (!isPackageName(name))
            items.insert(items.end(), inside.begin(), inside.end());
    }
    closedir(directory);
}

void CloudFolderWatch::listFolders(const std::string& folder, std::vector<std::string>& folders) {
    std::vector<std::string> found;
    if (DIR* directory = opendir(folder.c_str())) {
        while (dirent* entry = readdir(directory)) {
            std::string name = entry->d_name;
            struct stat status;
            if (!name.empty() && name[0] != '.' && stat((folder + "/" + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode))
                found.push_back(folder + "/" + name);
        }
        closedir(directory);
    }
    std::sort(found.begin(), found.end());
    folders.insert(folders.end(), found.begin(), found.end());
}

std::set<std::string> CloudFolderWatch::readChanges(bool& overflowed) {
    std::set<std::string> changed;
    overflowed = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t length = read(_descriptor, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty queue ends the loop with -1 instead of
        // waiting.
        if (length <= 0)
            break;
        for (char* at = buffer; at < buffer + length;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            auto folder = _folders.find(event->wd);
            if (folder == _folders.end())
                continue;
            if (event->mask & IN_IGNORED) {
                _folders.erase(folder);
                continue;
            }
            // A zero len means the event concerns the watched folder itself, not an entry in it.
            changed.insert(event->len ? folder->second + "/" + event->name : folder->second);
        }
    }
    return changed;
}

std::string CloudFolderWatch::owningItem(const std::string& path, const std::vector<std::string>& roots) {
    for (const std::string& root : roots) {
        if (path == root || !FileCoordinationPathContains(root, path))
            continue;
        // Walk down from the root: the first package on the way owns what lies inside it.
        size_t start = root.size() + 1;
        // With root "/c", the path "/c/a/b.pkg/x.txt" passes "a", stops at "b.pkg" and gives
        // "/c/a/b.pkg". The start offset assumes a root without a trailing slash.
        for (;;) {
            size_t slash = path.find('/', start);
            std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (name.empty() || name[0] == '.')
                return {};
            if (slash == std::string::npos)
                return path;
            if (isPackageName(name))
                return path.substr(0, slash);
            start = slash + 1;
        }
    }
    return {};
}
