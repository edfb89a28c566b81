#pragma once
// Lists of items named by one letter each, for tests of the comparison of lists by persistent
// identifier, and a replay of its operations on such a list.
#include <algorithm>
#include <string>
#include <vector>

#include "app/Controllers/TableViewOperation.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableArray.h"

namespace vorn_test {

// One new dictionary per letter, its "persistentIdentifier" the letter.
inline Ref<NSArray> itemsNamed(std::string_view names) {
    Ref<NSMutableArray> items = NSMutableArray::array();
    for (char name : names)
        items->addObject(NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(std::string(1, name)),
                                                                   NS("persistentIdentifier")));
    return items;
}

inline std::vector<std::string> describeOperations(NSArray* operations) {
    std::vector<std::string> lines;
    for (const id& operation : operations->objects())
        lines.push_back(operation->description()->UTF8String());
    return lines;
}

// The previous list after the deletes (at previous positions) and then the inserts (at current
// positions, each the current list's letter), as a table applies one batch; "refresh mismatch"
// when a refresh pairs different letters.
inline std::string applyOperations(const std::string& previous, const std::string& current, NSArray* operations) {
    std::vector<bool> deleted(previous.size(), false);
    std::vector<NSUInteger> inserted;
    for (const id& object : operations->objects()) {
        if (auto* refresh = cast<TableViewRefreshOperation>(object.get())) {
            if (previous.at(refresh->previousIndex()) != current.at(refresh->currentIndex()))
                return "refresh mismatch";
        } else if (auto* remove = cast<TableViewDeleteOperation>(object.get())) {
            for (const NSRange& range : remove->indexSet()->ranges())
                for (NSUInteger i = range.location; i < range.location + range.length; ++i)
                    deleted.at(i) = true;
        } else if (auto* insert = cast<TableViewInsertOperation>(object.get())) {
            for (const NSRange& range : insert->indexSet()->ranges())
                for (NSUInteger i = range.location; i < range.location + range.length; ++i)
                    inserted.push_back(i);
        }
    }
    std::string result;
    for (size_t i = 0; i < previous.size(); ++i)
        if (!deleted[i])
            result += previous[i];
    std::sort(inserted.begin(), inserted.end());
    for (NSUInteger position : inserted) {
        if (position > result.size())
            return "insert past the end";
        result.insert(position, 1, current.at(position));
    }
    return result;
}

}  // namespace vorn_test
