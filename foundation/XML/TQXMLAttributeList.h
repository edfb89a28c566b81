#pragma once
// An element's attributes in order, each name once. Most tags carry one attribute at most (an
// identifier or a reference), which the list holds in itself; two or more go to the heap.
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "platform/Foundation/NSString.h"

struct TQXMLAttribute {
    Ref<NSString> name;
    Ref<NSString> value;
};

class TQXMLAttributeList {
public:
    std::span<TQXMLAttribute> items() {
        return _hasOne ? std::span<TQXMLAttribute>(&_one, 1) : std::span<TQXMLAttribute>(_many);
    }
    std::span<const TQXMLAttribute> items() const {
        return _hasOne ? std::span<const TQXMLAttribute>(&_one, 1) : std::span<const TQXMLAttribute>(_many);
    }
    size_t size() const { return _hasOne ? 1 : _many.size(); }
    bool empty() const { return size() == 0; }
    TQXMLAttribute& operator[](size_t index) { return items()[index]; }
    const TQXMLAttribute& operator[](size_t index) const { return items()[index]; }
    auto begin() { return items().begin(); }
    auto end() { return items().end(); }
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }

    void push_back(TQXMLAttribute attribute) {
        if (!_hasOne && _many.empty()) {
            _one = std::move(attribute);
            _hasOne = true;
            return;
        }
        spilled().push_back(std::move(attribute));
    }
    // The attributes as one vector, which holds them from then on: for edits that remove or
    // reorder them.
    std::vector<TQXMLAttribute>& spilled() {
        if (_hasOne) {
            _many.reserve(2);
            _many.push_back(std::exchange(_one, {}));
            _hasOne = false;
        }
        return _many;
    }

private:
    TQXMLAttribute _one;
    bool _hasOne = false;
    std::vector<TQXMLAttribute> _many;
};
