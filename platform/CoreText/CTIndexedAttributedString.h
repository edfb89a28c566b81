#pragma once
// The typesetter's own copy of its text, with where each attribute run starts, so that the
// attributes at an index are found by halving rather than by walking the runs from the start:
// laying out a long text asks for every run's attributes. Never changed once made, so any
// thread may read it.
#include <vector>

#include "platform/CoreText/CTBase.h"
#include "platform/Foundation/NSAttributedString.h"

class CTIndexedAttributedString : public NSAttributedString {
    VORN_DECLARE_CLASS(CTIndexedAttributedString)
public:
    CTIndexedAttributedString() = default;
    explicit CTIndexedAttributedString(NSAttributedString* string);

    NSDictionary* attributesAt(NSUInteger index, NSRange* effectiveRange) const;

private:
    std::vector<NSUInteger> _runStarts;
};

namespace vorn_ct {

// The attributes of the unit at the index and their run, found quickly in the typesetter's copy.
NSDictionary* attributesAt(NSAttributedString* string, NSUInteger index, NSRange* effectiveRange);

}  // namespace vorn_ct
