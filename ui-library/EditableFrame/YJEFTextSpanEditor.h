#pragma once
// What a text span needs of the editor whose text it addresses: the value of an attribute over a
// range, setting one over a range (one edit), and the tokenizer that finds paragraphs.
#include "platform/UIKit/UITextInputStringTokenizer.h"

class YJEFTextRange;

class YJEFTextSpanEditor {
public:
    virtual ~YJEFTextSpanEditor() = default;
    // The editor object itself, which a span holds by counting.
    virtual NSObject* spanEditorObject() = 0;
    // The value at the range's start (for the editor's empty selection, its typing attributes).
    virtual Ref<NSObject> attribute_inRange(NSString* name, YJEFTextRange* range) = 0;
    // A null value removes the attribute.
    virtual void setValue_forAttribute_inRange(NSObject* value, NSString* name, YJEFTextRange* range) = 0;
    virtual UITextInputStringTokenizer* tokenizer() = 0;
};
