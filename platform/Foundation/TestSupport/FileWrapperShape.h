/*
 * Flattens a wrapper tree into one string by recursion, so a test can compare a whole tree at
 * once. A folder d holding a file a with contents 1 gives "d{a=1;}".
 */
#pragma once
// A compact picture of a file wrapper tree for tests: name, kind and contents, children sorted
// by name.
#include <string>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSURL.h"

namespace vorn_test {

inline std::string shape(NSFileWrapper* wrapper) {
    if (!wrapper)
        return "<null>";
    // A wrapper without a preferred name shows as "-".
    std::string name = wrapper->preferredFilename() ? wrapper->preferredFilename()->UTF8String() : "-";
    if (wrapper->isRegularFile())
        return name + "=" + std::string(wrapper->regularFileContents()->view());
    if (wrapper->isSymbolicLink())
        return name + "->" + wrapper->symbolicLinkDestinationURL()->path()->UTF8String();
    // Sorting makes the text independent of dictionary order; it goes by the folder's keys, while
    // the text printed is each child's preferred name.
    Ref<NSArray> names = wrapper->fileWrappers()->allKeys()->sortedArrayUsingComparator(
        [](NSObject* a, NSObject* b) { return cast<NSString>(a)->compare(cast<NSString>(b)); });
    std::string text = name + "{";
    for (const id& key : *names)
        text += shape(cast<NSFileWrapper>(wrapper->fileWrappers()->objectForKey(key))) + ";";
    return text + "}";
}

}  // namespace vorn_test
