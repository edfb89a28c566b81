#pragma once
// A place in an editable frame's text: a character index (UTF-16 units) with the side it leans to
// (its affinity) and the generation of the text it was made in, so that the frame can tell
// positions made before its last change. Equal and ordered by the index alone.
#include "platform/UIKit/UITextInput.h"

class YJEFTextPosition : public UITextPosition {
    VORN_DECLARE_CLASS(YJEFTextPosition)
public:
    // Forward, generation 0.
    explicit YJEFTextPosition(uint32_t index) : UITextPosition(NSInteger(index)), _index(index) {}
    static Ref<YJEFTextPosition> initWithIndex(uint32_t index) { return make<YJEFTextPosition>(index); }

    uint32_t index() const { return _index; }
    int32_t affinity() const { return _affinity; }
    void setAffinity(int32_t affinity) { _affinity = affinity; }
    uint32_t generation() const { return _generation; }
    void setGeneration(uint32_t generation) { _generation = generation; }

    // -1, 0 or 1 as the index is smaller, equal or larger. Only positions of this class compare.
    NSComparisonResult compare(NSObject* other) const;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return _index; }
    // "12+/3": index, "+" forward or "-" otherwise, generation.
    Ref<NSString> description() override;
    id copy() override { return this; }

private:
    uint32_t _index;
    int32_t _affinity = UITextStorageDirectionForward;
    uint32_t _generation = 0;
};

// The position, which must be one of this class; anything else stops the program.
YJEFTextPosition* YJEFRequireTextPosition(NSObject* object, const char* operation);
