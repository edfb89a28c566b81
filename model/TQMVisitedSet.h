#pragma once
// The objects a walk has met, so that a walk along parents or containers ends on a cycle. Such
// chains are short, so the first few objects are kept in place and searched in turn; a long
// chain from another device moves them into a hash set.
#include <array>
#include <cstddef>
#include <unordered_set>

template <class Object>
class TQMVisitedSet {
public:
    TQMVisitedSet() = default;
    explicit TQMVisitedSet(Object* first) { insert(first); }

    // True when the object was not met before.
    bool insert(Object* object) {
        if (contains(object))
            return false;
        if (_count < _inline.size()) {
            _inline[_count++] = object;
            return true;
        }
        if (_spilled.empty())
            _spilled.insert(_inline.begin(), _inline.end());
        _spilled.insert(object);
        return true;
    }

    bool contains(Object* object) const {
        if (!_spilled.empty())
            return _spilled.contains(object);
        for (size_t index = 0; index < _count; ++index)
            if (_inline[index] == object)
                return true;
        return false;
    }

private:
    std::array<Object*, 16> _inline{};
    size_t _count = 0;
    std::unordered_set<Object*> _spilled;
};
