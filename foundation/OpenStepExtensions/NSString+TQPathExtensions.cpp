/*
 * Treats paths as lists of components: a path is split, worked on as a vector of strings, and
 * joined again by pathOf. Common roots and relative paths both count the leading components that
 * two lists share, and so depend on how far each list was standardized beforehand. The work is on
 * text alone, with no look at the disk; the HOME variable is the one outside input. Splitting a
 * counter off a name works on the characters directly.
 */
#include "foundation/OpenStepExtensions/NSString+TQPathExtensions.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Foundation/NSPathUtilities.h"

namespace {

using Components = std::vector<std::u16string>;

// "/" leads an absolute path as a component of its own; empty components are dropped.
Components componentsOf(NSString* path) {
    Components components;
    Ref<NSArray> parts = pathComponents(path);
    for (NSUInteger i = 0; i < parts->count(); ++i)
        components.emplace_back(cast<NSString>(parts->objectAtIndex(i))->characters());
    return components;
}

Ref<NSString> pathOf(const Components& components) {
    std::u16string path;
    for (const std::u16string& component : components) {
        // No separator follows the root component, which is a slash already: "/" and "a" give
        // "/a". An empty list gives an empty path.
        if (!path.empty() && path.back() != u'/')
            path += u'/';
        path += component;
    }
    return make<NSString>(std::move(path));
}

// The home folder for a leading "~", then without "." components, and with ".." taken back
// over the component before it where the path is absolute.
Components standardizedComponents(NSString* path) {
    Components components = componentsOf(path);
    // Matches only a component that is exactly "~"; "~bob" is left alone, and so is "~" when HOME
    // isn't set.
    if (!components.empty() && components.front() == u"~") {
        if (const char* home = std::getenv("HOME")) {
            Components homeComponents = componentsOf(NSString::stringWithUTF8String(home));
            components.erase(components.begin());
            components.insert(components.begin(), homeComponents.begin(), homeComponents.end());
        }
    }
    // Must be worked out after the home folder is put in, since that can turn a "~" path into an
    // absolute one.
    bool absolute = !components.empty() && components.front() == u"/";
    Components standardized;
    for (const std::u16string& component : components) {
        if (component == u".")
            continue;
        if (component == u".." && absolute) {
            // Keeps the root component, so "/.." gives "/". In a relative path ".." is kept,
            // because what lies above its start isn't known.
            if (standardized.size() > 1)
                standardized.pop_back();
            continue;
        }
        standardized.push_back(component);
    }
    return standardized;
}

// Compares whole components, so "/ab" and "/a" share the root and nothing more.
size_t sharedPrefixLength(const Components& first, const Components& second) {
    size_t shared = 0;
    while (shared < first.size() && shared < second.size() && first[shared] == second[shared])
        ++shared;
    return shared;
}

}  // namespace

unichar NSString_TQPathExtensions::pathSeparator() { return u'/'; }

Ref<NSString> NSString_TQPathExtensions::commonRootPathOfFilename_andFilename(NSString* first, NSString* second) {
    Components firstComponents = componentsOf(first);
    // Only the second path is standardized. "/a/./b" and "/a/x/../b/c" thus share just "/a", as
    // the first still has "." where the second has "b".
    Components secondComponents = standardizedComponents(second);
    size_t shared = sharedPrefixLength(firstComponents, secondComponents);
    if (shared == 0)
        return nullptr;
    firstComponents.resize(shared);
    return pathOf(firstComponents);
}

Ref<NSString> prettyPathString(NSString* self) {
    if (!self)
        return nullptr;
    Components components = componentsOf(self);
    if (components.empty())
        return self;
    auto last = make<NSString>(components.back());
    Ref<NSString> rest = stringByDeletingLastPathComponent(self);
    // A bare name has nothing before its last component, so it comes back unchanged.
    if (last->length() == 0 || rest->length() == 0)
        return self;
    return NSString::stringWithFormat(NS("%@ %C %@"), last, unichar(0x2014), rest);
}

Ref<NSString> relativePathToFilename(NSString* self, NSString* filename) {
    if (!self || !filename)
        return nullptr;
    Components from = standardizedComponents(self);
    Components to = standardizedComponents(filename);
    size_t shared = sharedPrefixLength(from, to);
    if (shared == 0)
        return pathOf(to);
    // Starts with the part of the target below the shared folder, then puts one ".." in front for
    // each folder left to climb out of. From "/a/b/c" to "/a/d/e" two components are shared,
    // leaving "d/e" behind two "..".
    Components path(to.begin() + shared, to.end());
    for (size_t i = shared; i < from.size(); ++i) {
        // A ".." in the receiver survives standardizing only in a relative path. It cancels a ".."
        // added before: from "x/y/.." to "x/z", "y" adds one and ".." takes it away, giving "z".
        // With none to cancel, the climb leads to a folder whose name isn't known.
        if (from[i] != u"..") {
            path.insert(path.begin(), u"..");
        } else if (!path.empty() && path.front() == u"..") {
            path.erase(path.begin());
        } else {
            return nullptr;
        }
    }
    return pathOf(path);
}

void splitName_andCounter(NSString* self, Ref<NSString>* name, NSInteger* counter) {
    std::u16string_view text = self ? self->characters() : std::u16string_view();
    size_t lastOther = text.find_last_not_of(u"0123456789");
    // Needs a space right before the digits and at least one digit after it. "Report " fails the
    // last test, and "12" has no other character at all.
    if (lastOther != std::u16string_view::npos && text[lastOther] == u' ' && lastOther + 1 < text.size()) {
        if (name)
            *name = self->substringToIndex(NSUIntegerFromSize(lastOther));
        // The digits are read as a number, so leading zeros are lost: "Copy 002" gives 2.
        if (counter)
            *counter = self->substringFromIndex(NSUIntegerFromSize(lastOther + 1))->intValue();
        return;
    }
    if (name)
        *name = self;
    if (counter)
        *counter = 0;
}
