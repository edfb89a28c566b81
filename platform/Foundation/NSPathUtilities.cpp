#include "platform/Foundation/NSPathUtilities.h"

#include "platform/Foundation/NSMutableArray.h"

Ref<NSArray> pathComponents(NSString* path) {
    auto components = NSMutableArray::array();
    if (!path)
        return components;
    std::u16string_view text = path->characters();
    if (!text.empty() && text.front() == u'/')
        components->addObject(NS("/"));
    size_t start = 0;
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
    if (components->count() <= 1)
        return isAbsolutePath(path) ? Ref<NSString>(NS("/")) : NSString::string();
    return NSString_pathWithComponents(components->subarrayWithRange(NSMakeRange(0, components->count() - 1)));
}

bool isAbsolutePath(NSString* path) { return path && path->length() && path->characterAtIndex(0) == u'/'; }
