/*
 * Walks a property list depth first and answers the first reason it is not valid, or an empty
 * string. height() recurses through the members and gives each value's height, with nullopt as the
 * sign to stop, while fail() keeps the message. Finished collections are kept in _heights and
 * those still being walked in _open, which tells sharing from a cycle.
 */
#include "platform/Foundation/PropertyListValue.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"

namespace {

// Lists read from the binary form share objects, and a few levels of collections that hold one
// member twice stand for exponentially many paths, so each collection is checked once and
// remembered with its height (how far its deepest member lies below it).
class Checker {
public:
    std::string problem(NSObject* plist) {
        height(plist, 0);
        return _problem;
    }

private:
    // Keeps the first message, so callers further up that also fail cannot replace the innermost
    // reason.
    std::nullopt_t fail(std::string problem) {
        if (_problem.empty())
            _problem = std::move(problem);
        return std::nullopt;
    }

    std::nullopt_t failTooDeep() {
        return fail("a property list cannot be nested deeper than " + std::to_string(PropertyListMaximumDepth) +
                    " levels");
    }

    std::optional<unsigned> height(NSObject* value, unsigned depth) {
        if (!value)
            return fail("a property list cannot hold null");
        // Tested before the kind of value, so even a string at depth 513 is refused, and a descent
        // cannot run on without end.
        if (depth > PropertyListMaximumDepth)
            return failTooDeep();
        if (cast<NSString>(value) || cast<NSNumber>(value) || cast<NSDate>(value) || cast<NSData>(value))
            return 0;
        auto* array = cast<NSArray>(value);
        auto* dictionary = cast<NSDictionary>(value);
        if (!array && !dictionary)
            return fail("a property list cannot hold an object of class " + value->objectClass()->name());
        // A shared collection may turn up deeper than where it was first checked. One of height 3
        // is fine at depth 509, but at 510 its deepest member would sit at 513.
        if (auto checked = _heights.find(value); checked != _heights.end()) {
            if (depth + checked->second > PropertyListMaximumDepth)
                return failTooDeep();
            return checked->second;
        }
        // Still open means that the walk came back to the collection from inside itself.
        if (!_open.insert(value).second)
            return fail("a property list cannot hold a collection that contains itself");
        unsigned deepest = 0;
        // Raises deepest to one more than the member's height: an array holding an array of
        // strings gets 2, and an empty one stays at 0.
        auto member = [&](NSObject* object) {
            std::optional<unsigned> found = height(object, depth + 1);
            if (found)
                deepest = std::max(deepest, *found + 1);
            return found.has_value();
        };
        bool valid = true;
        if (array) {
            for (const id& object : *array) {
                if (!(valid = member(object)))
                    break;
            }
        } else {
            for (const auto& entry : *dictionary) {
                if (!cast<NSString>(entry.key))
                    fail("a property list dictionary needs string keys");
                if (!(valid = cast<NSString>(entry.key) && member(entry.key) && member(entry.value)))
                    break;
            }
        }
        // Closed again so that the same collection met later beside this one does not count as a
        // cycle.
        _open.erase(value);
        if (!valid)
            return std::nullopt;
        _heights.emplace(value, deepest);
        return deepest;
    }

    std::unordered_map<NSObject*, unsigned> _heights;
    std::unordered_set<NSObject*> _open;
    std::string _problem;
};

}  // namespace

// A fresh Checker for each call, since its tables hold raw pointers that mean nothing once the
// list changes or goes away.
std::string propertyListProblem(NSObject* plist) { return Checker().problem(plist); }
