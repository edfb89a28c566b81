#pragma once
// A styled text storage over a base style with undo, in the style tests' context, with helpers
// to read a run's values back as a style and an observer that records what it hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/TestSupport/StyleFixture.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/RKStyledTextStorage.h"
#include "styled-text/Text/RKTextSelectionStyle.h"

namespace style_test {

struct StyledStorageFixture : StyleFixture {
    Ref<RKStyle> base = [this] {
        Ref<RKStyle> style = this->style();
        style->enableUndo();
        return style;
    }();

    Ref<RKStyledTextStorage> storage(const char* text) const {
        return RKStyledTextStorage::initWithString_baseStyle(NSString::stringWithUTF8String(text), base);
    }
    // The effective value of the key in the style rebuilt from the attributes at the index.
    Ref<NSObject> valueAt(RKStyledTextStorage* storage, NSUInteger index, const char* key) const {
        Ref<RKStyle> style = NSAttributedString_RKExtensions::newStyleFromTextAttributes_context(
            storage->attributesAtIndex_effectiveRange(index, nullptr), context);
        return style->valueForAttributeKey(NSString::stringWithUTF8String(key));
    }
    double numberAt(RKStyledTextStorage* storage, NSUInteger index, const char* key) const {
        return numberValue(valueAt(storage, index, key));
    }
    // The font sizes of the characters at the indexes.
    std::vector<double> sizesAt(RKStyledTextStorage* storage, std::initializer_list<NSUInteger> indexes) const {
        std::vector<double> sizes;
        for (NSUInteger index : indexes)
            sizes.push_back(numberAt(storage, index, "font-size"));
        return sizes;
    }
};

class RecordingStorageObserver : public NSObject, public RKStyledTextStorageProcessEditingObserver {
public:
    std::vector<std::string>* order = nullptr;
    std::string name;
    std::vector<NSInteger> changesInLength;
    std::vector<NSUInteger> masks;
    int destroyed = 0;

    void styledTextStorageDidProcessEditing(RKStyledTextStorage* storage) override {
        changesInLength.push_back(storage->changeInLength());
        masks.push_back(storage->editedMask());
        if (order)
            order->push_back(name);
    }
    void styledTextStorageDestroyed(RKStyledTextStorage*) override { ++destroyed; }
};

}  // namespace style_test
