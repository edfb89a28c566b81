#pragma once
// Values by control state (a button's titles, colours and images, a bar item's backgrounds): a
// state without a value of its own shows the normal state's.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/UIKit/UIControlState.h"

namespace vorn_uikit {

template <typename Value>
class StateTable {
public:
    // An empty value (a null reference) removes the state's own value.
    void set(NSUInteger state, Value value) {
        auto found = find(state);
        if (!value) {
            if (found != _entries.end())
                _entries.erase(found);
        } else if (found != _entries.end()) {
            found->second = std::move(value);
        } else {
            _entries.emplace_back(state, std::move(value));
        }
    }
    // The state's own value, else the normal state's, else an empty value.
    Value get(NSUInteger state) const {
        auto found = find(state);
        if (found == _entries.end())
            found = find(UIControlStateNormal);
        return found == _entries.end() ? Value{} : found->second;
    }
    // The state's own value only.
    Value own(NSUInteger state) const {
        auto found = find(state);
        return found == _entries.end() ? Value{} : found->second;
    }

private:
    using Entries = std::vector<std::pair<NSUInteger, Value>>;
    typename Entries::const_iterator find(NSUInteger state) const {
        return std::find_if(_entries.begin(), _entries.end(), [state](const auto& entry) { return entry.first == state; });
    }
    typename Entries::iterator find(NSUInteger state) {
        return std::find_if(_entries.begin(), _entries.end(), [state](const auto& entry) { return entry.first == state; });
    }
    Entries _entries;
};

}  // namespace vorn_uikit
