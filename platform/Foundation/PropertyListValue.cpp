#include "platform/Foundation/PropertyListValue.h"

#include <unordered_set>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"

namespace {

std::string problem(NSObject* value, std::unordered_set<NSObject*>& open) {
    if (!value)
        return "a property list cannot hold null";
    if (cast<NSString>(value) || cast<NSNumber>(value) || cast<NSDate>(value) || cast<NSData>(value))
        return {};
    auto* array = cast<NSArray>(value);
    auto* dictionary = cast<NSDictionary>(value);
    if (!array && !dictionary)
        return "a property list cannot hold an object of class " + value->objectClass()->name();
    if (!open.insert(value).second)
        return "a property list cannot hold a collection that contains itself";
    std::string found;
    if (array) {
        for (const id& member : *array) {
            if (!(found = problem(member, open)).empty())
                break;
        }
    } else {
        for (const auto& entry : *dictionary) {
            if (!cast<NSString>(entry.key))
                found = "a property list dictionary needs string keys";
            else
                found = problem(entry.value, open);
            if (!found.empty())
                break;
        }
    }
    open.erase(value);
    return found;
}

}  // namespace

std::string propertyListProblem(NSObject* plist) {
    std::unordered_set<NSObject*> open;
    return problem(plist, open);
}
