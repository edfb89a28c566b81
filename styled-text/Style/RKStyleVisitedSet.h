#pragma once
// The styles a walk has visited. Most walks meet a handful of styles, which a short inline list
// holds without allocating; past that a hash set takes over.
#include <array>
#include <unordered_set>

class RKStyle;

class RKStyleVisitedSet {
public:
    // True when the style was not in the set yet.
    bool insert(RKStyle* style) {
        if (!_overflow.empty() || _count == _inline.size()) {
            if (_overflow.empty())
                _overflow.insert(_inline.begin(), _inline.end());
            return _overflow.insert(style).second;
        }
        for (size_t i = 0; i < _count; ++i) {
            if (_inline[i] == style)
                return false;
        }
        _inline[_count++] = style;
        return true;
    }

private:
    std::array<RKStyle*, 8> _inline{};
    size_t _count = 0;
    std::unordered_set<RKStyle*> _overflow;
};
