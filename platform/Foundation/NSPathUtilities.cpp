/*
 * Works on paths as text: most functions split a path with pathComponents(), change the list and
 * join it again with NSString_pathWithComponents(), while the extension functions search the text
 * itself after trimming trailing slashes. Standardizing builds on tilde expansion, and resolving
 * links builds on standardizing. Only the home folder lookup and realpath() ask the system; the
 * rest does not care whether a path exists.
 */
#include "platform/Foundation/NSPathUtilities.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Foundation/NSMutableArray.h"

Ref<NSArray> pathComponents(NSString* path) {
    auto components = NSMutableArray::array();
    if (!path)
        return components;
    std::u16string_view text = path->characters();
    if (!text.empty() && text.front() == u'/')
        components->addObject(NS("/"));
    size_t start = 0;
    // For "tmp//a/" the pieces are 0 to 3, an empty one at 4, 5 to 6 and an empty one at 7. The
    // bound includes text.size() for that last step, and without a further slash start moves past
    // it and ends the loop.
    while (start <= text.size()) {
        size_t slash = text.find(u'/', start);
        size_t end = slash == std::u16string_view::npos ? text.size() : slash;
        if (end > start)
            components->addObject(NSString::stringWithUTF16(std::u16string(text.substr(start, end - start))));
        start = end + 1;
    }
    return components;
}

Ref<NSString> NSString_pathWithComponents(NSArray* components) {
    std::u16string path;
    if (components) {
        for (const id& object : *components) {
            auto* component = cast<NSString>(object);
            std::u16string_view piece = component ? component->characters() : std::u16string_view();
            // Only the first piece that is not empty keeps its leading slashes, so "/tmp/" and
            // "/x" give "/tmp/x" and a "/" later in the list vanishes.
            while (!path.empty() && !piece.empty() && piece.front() == u'/')
                piece.remove_prefix(1);
            if (piece.empty())
                continue;
            if (!path.empty() && path.back() != u'/')
                path += u'/';
            path += piece;
        }
    }
    return NSString::stringWithUTF16(std::move(path));
}

Ref<NSString> stringByAppendingPathComponent(NSString* path, NSString* component) {
    auto components = NSMutableArray::array();
    for (NSString* part : {path, component}) {
        if (part)
            components->addObject(part);
    }
    return NSString_pathWithComponents(components);
}

Ref<NSString> stringByDeletingLastPathComponent(NSString* path) {
    Ref<NSArray> components = pathComponents(path);
    // With one component or none there is no parent to join: the root stays "/", and a single
    // relative name gives an empty string.
    if (components->count() <= 1)
        return isAbsolutePath(path) ? Ref<NSString>(NS("/")) : NSString::string();
    return NSString_pathWithComponents(components->subarrayWithRange(NSMakeRange(0, components->count() - 1)));
}

bool isAbsolutePath(NSString* path) { return path && path->length() && path->characterAtIndex(0) == u'/'; }

Ref<NSString> lastPathComponent(NSString* path) {
    Ref<NSArray> components = pathComponents(path);
    return components->count() ? Ref<NSString>(cast<NSString>(components->lastObject())) : NSString::string();
}

namespace {

// The index of the dot that starts the extension of the last component, or npos.
size_t extensionDot(std::u16string_view path) {
    while (path.size() > 1 && path.back() == u'/')
        path.remove_suffix(1);
    size_t dot = path.rfind(u'.');
    // A dot at the very end, as in "name." or "..", starts no extension.
    if (dot == std::u16string_view::npos || dot + 1 == path.size())
        return std::u16string_view::npos;
    size_t slash = path.rfind(u'/');
    size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    // In "/tmp/a.tar.gz" the last dot is at 10 and the name starts at 5, so the extension is "gz".
    // In "a.b/c" the dot at 1 lies before the name at 4 and belongs to a folder.
    return dot > nameStart ? dot : std::u16string_view::npos;
}

std::u16string withoutTrailingSlashes(std::u16string_view path) {
    // The size check keeps the root: "/" and "//" both end as "/".
    while (path.size() > 1 && path.back() == u'/')
        path.remove_suffix(1);
    return std::u16string(path);
}

std::string homeOfUser(const std::string& name) {
    if (name.empty()) {
        // HOME decides only for the current user; unset or empty, it gives way to the user
        // database.
        if (const char* home = std::getenv("HOME"); home && *home)
            return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() may return -1 when it has no fixed limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (name.empty())
        getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    else
        getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
    // pw_dir points into buffer, so it is copied into the returned string before the buffer goes
    // away. An unknown user or a failed lookup gives an empty string.
    return found && found->pw_dir ? found->pw_dir : std::string();
}

}  // namespace

Ref<NSString> pathExtension(NSString* path) {
    if (!path)
        return NSString::string();
    std::u16string trimmed = withoutTrailingSlashes(path->characters());
    size_t dot = extensionDot(trimmed);
    return dot == std::u16string::npos ? NSString::string() : NSString::stringWithUTF16(trimmed.substr(dot + 1));
}

Ref<NSString> stringByDeletingPathExtension(NSString* path) {
    if (!path)
        return NSString::string();
    std::u16string trimmed = withoutTrailingSlashes(path->characters());
    size_t dot = extensionDot(trimmed);
    return NSString::stringWithUTF16(dot == std::u16string::npos ? trimmed : trimmed.substr(0, dot));
}

Ref<NSString> stringByExpandingTildeInPath(NSString* path) {
    if (!path || !path->length() || path->characterAtIndex(0) != u'~')
        return path;
    std::string text = path->UTF8String();
    size_t slash = text.find('/');
    // "~root/x" has its slash at 5, so four characters give "root"; "~/a" has it at 1 and gives an
    // empty name, the current user.
    std::string home = homeOfUser(text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1));
    if (home.empty())
        return path;
    return NSString::stringWithUTF8String(home + (slash == std::string::npos ? std::string() : text.substr(slash)));
}

Ref<NSString> stringByStandardizingPath(NSString* path) {
    Ref<NSString> expanded = stringByExpandingTildeInPath(path);
    // Expanding hands a null path back as null.
    if (!expanded)
        return NSString::string();
    bool absolute = isAbsolutePath(expanded);
    Ref<NSMutableArray> kept = NSMutableArray::array();
    Ref<NSArray> components = pathComponents(expanded);
    for (const id& object : *components) {
        auto* component = static_cast<NSString*>(object.get());
        if (component->isEqual(NS(".")))
            continue;
        // In a relative path ".." is kept, because what lies above its start is not known from the
        // text.
        if (absolute && component->isEqual(NS(".."))) {
            // The first component is the root and stays: "/a/b/../../../c" shrinks to "/" after
            // two steps, the third changes nothing, and the result is "/c".
            if (kept->count() > 1)
                kept->removeLastObject();
            continue;
        }
        kept->addObject(component);
    }
    return NSString_pathWithComponents(kept);
}

Ref<NSString> stringByResolvingSymlinksInPath(NSString* path) {
    Ref<NSString> standardized = stringByStandardizingPath(path);
    char resolved[PATH_MAX];
    // realpath() fails for an item that does not exist. By now ".." has been removed as text, so
    // "link/.." means the folder holding the link, not the parent of its target.
    if (standardized->length() && realpath(standardized->UTF8String().c_str(), resolved))
        return NSString::stringWithUTF8String(resolved);
    return standardized;
}
