/*
 * Reads and writes text attributes for the inspector by passing the span itself to the editor as
 * the range, converting between the stored Core Text objects and the inspector's types. Paragraph
 * style is the exception on writing: the range is first widened to whole paragraphs with the
 * editor's tokenizer. A span without an editor reads as having no attributes and ignores writes.
 * The slice arguments are not used.
 */
#include "ui-library/EditableFrame/YJEFTextSpan.h"

#include <cstdint>

#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Color/HVColor.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJParagraphStyle.h"
#include "styled-text/Text/WJTextAttributeNames.h"

VORN_DEFINE_CLASS(YJEFTextSpan, YJEFTextRange)

YJEFTextSpan::YJEFTextSpan(NSRange range, uint32_t generation, YJEFTextSpanEditor* editor)
    : YJEFTextRange(positionsForRange(range, generation)),
      _editorObject(editor ? editor->spanEditorObject() : nullptr),
      _editor(editor) {}

// Calls go through the raw _editor pointer, while _editorObject holds a reference to the object
// the editor names for itself. Both are null for a span without an editor.
YJEFTextSpan::YJEFTextSpan(YJEFTextPosition* start, YJEFTextPosition* end, YJEFTextSpanEditor* editor)
    : YJEFTextRange(start, end), _editorObject(editor ? editor->spanEditorObject() : nullptr), _editor(editor) {}

// Passes the editor on, so a span stretched by rangeIncludingPosition is still a span that can
// read and write.
Ref<YJEFTextRange> YJEFTextSpan::rangeOfSameClass(YJEFTextPosition* start, YJEFTextPosition* end) {
    return make<YJEFTextSpan>(start, end, _editor);
}

bool YJEFTextSpan::isEqual(NSObject* other) {
    auto* span = cast<YJEFTextSpan>(other);
    return span && span->isKindOfClass(objectClass()) && span->_editor == _editor && isEqualToRange(span);
}

// Equal spans have the same editor, so mixing in its object's address keeps their hashes alike.
// The shift drops low bits that alignment tends to leave zero.
NSUInteger YJEFTextSpan::hash() {
    return YJEFTextRange::hash() ^ NSUInteger(reinterpret_cast<uintptr_t>(_editorObject.get()) >> 4);
}

Ref<NSObject> YJEFTextSpan::attribute(NSString* name) {
    return _editor ? _editor->attribute_inRange(name, this) : nullptr;
}

void YJEFTextSpan::setAttribute(NSString* name, NSObject* value) {
    if (_editor)
        _editor->setValue_forAttribute_inRange(value, name, this);
}

Ref<HVColor> YJEFTextSpan::colorForInspectorSlice(YJIInspectorSlice*) {
    auto* color = cast<CGColor>(attribute(kCTForegroundColorAttributeName).get());
    return color ? HVColor::colorWithCGColor(color) : nullptr;
}

void YJEFTextSpan::setColor_fromInspectorSlice(HVColor* color, YJIInspectorSlice*) {
    // The local keeps the UIColor alive while its CGColor is handed to the editor. A null colour
    // is passed on as a null value.
    Ref<UIColor> platformColor = color ? color->toColor() : nullptr;
    setAttribute(kCTForegroundColorAttributeName, platformColor ? platformColor->CGColor() : nullptr);
}

Ref<NSString> YJEFTextSpan::preferenceKeyForInspectorSlice(YJIInspectorSlice*) { return nullptr; }

Ref<WJFontDescriptor> YJEFTextSpan::fontDescriptorForInspectorSlice(YJIInspectorSlice*) {
    // A stored descriptor wins; one is derived from the font only when there is none.
    if (auto* descriptor = cast<WJFontDescriptor>(attribute(WJFontDescriptorAttributeName).get()))
        return descriptor;
    auto* font = cast<CTFont>(attribute(kCTFontAttributeName).get());
    return font ? WJFontDescriptor::initWithFont(font) : nullptr;
}

void YJEFTextSpan::setFontDescriptor_fromInspectorSlice(WJFontDescriptor* descriptor, YJIInspectorSlice*) {
    setAttribute(kCTFontAttributeName, descriptor ? descriptor->font() : nullptr);
}

float YJEFTextSpan::fontSizeForInspectorSlice(YJIInspectorSlice*) {
    auto* font = cast<CTFont>(attribute(kCTFontAttributeName).get());
    return font ? float(CTFontGetSize(font)) : 0;
}

// The new size goes onto a copy of the current font, so without a font there is nothing to copy
// and the call sets nothing.
void YJEFTextSpan::setFontSize_fromInspectorSlice(float size, YJIInspectorSlice*) {
    if (auto* font = cast<CTFont>(attribute(kCTFontAttributeName).get()))
        setAttribute(kCTFontAttributeName, CTFontCreateCopyWithAttributes(font, size, nullptr, nullptr).get());
}

namespace {

// A missing value or one that is not a number reads as 0, the style for no line.
NSInteger integerValue(NSObject* value) {
    auto* number = cast<NSNumber>(value);
    return number ? number->integerValue() : 0;
}

}  // namespace

NSInteger YJEFTextSpan::underlineStyleForInspectorSlice(YJIInspectorSlice*) {
    return integerValue(attribute(kCTUnderlineStyleAttributeName).get());
}

// Style 0 is stored as a number too, not passed as null.
void YJEFTextSpan::setUnderlineStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice*) {
    setAttribute(kCTUnderlineStyleAttributeName, NSNumber::numberWithInteger(style).get());
}

NSInteger YJEFTextSpan::strikethroughStyleForInspectorSlice(YJIInspectorSlice*) {
    return integerValue(attribute(WJStrikethroughStyleAttributeName).get());
}

void YJEFTextSpan::setStrikethroughStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice*) {
    setAttribute(WJStrikethroughStyleAttributeName, NSNumber::numberWithInteger(style).get());
}

Ref<WJParagraphStyle> YJEFTextSpan::paragraphStyleForInspectorSlice(YJIInspectorSlice*) {
    if (auto* style = cast<CTParagraphStyle>(attribute(kCTParagraphStyleAttributeName).get()))
        return make<WJParagraphStyle>(style);
    // Callers get the default style, not null, when the text carries none.
    return WJParagraphStyle::defaultParagraphStyle();
}

namespace {

// The tokenizer's range as one of the editable frame's, stamped with the generation.
Ref<YJEFTextRange> frameRange(UITextRange* range, uint32_t generation) {
    if (!range)
        return nullptr;
    // A range already of the frame's class is returned as it stands, with its own generation; only
    // a foreign one is rebuilt with the given one.
    if (auto* own = cast<YJEFTextRange>(range))
        return own;
    return YJEFTextRange::initWithRange_generation(range->nsRange(), generation);
}

}  // namespace

// Finds the paragraph around the start and, if the span runs past it, stretches it to the end of
// the paragraph around the span's end. With paragraphs 0..10 and 10..20, a span 4..14 gives 0..20.
// Without a tokenizer the span itself is the answer.
Ref<YJEFTextRange> YJEFTextSpan::paragraphRange() {
    UITextInputStringTokenizer* tokenizer = _editor ? _editor->tokenizer() : nullptr;
    if (!tokenizer)
        return this;
    const uint32_t generation = start()->generation();
    Ref<YJEFTextRange> paragraphs = frameRange(tokenizer->rangeEnclosingPosition_withGranularity_inDirection(
                                                   start(), UITextGranularityParagraph, UITextStorageDirectionForward)
                                                   .get(),
                                               generation);
    // No paragraph around the start: the span itself, rather than no range at all.
    if (!paragraphs)
        return this;
    // Both ends count here, so a span 4..10 stays within paragraph 0..10 and does not pull in the
    // next one.
    if (paragraphs->includesPosition(end()))
        return paragraphs;
    // Looking backward matters when the span ends on a boundary: for 4..20 it asks for the
    // paragraph that ends at 20, not the one that starts there.
    Ref<YJEFTextRange> last = frameRange(tokenizer->rangeEnclosingPosition_withGranularity_inDirection(
                                             end(), UITextGranularityParagraph, UITextStorageDirectionBackward)
                                             .get(),
                                         generation);
    // If no paragraph is found around the end, the range still reaches the span's own end, so no
    // character of the span is left out.
    return paragraphs->rangeIncludingPosition(last ? last->end() : end());
}

// Bypasses setAttribute, which would cover only the span's own characters. A null style is passed
// on as a null value.
void YJEFTextSpan::setParagraphStyle_fromInspectorSlice(WJParagraphStyle* style, YJIInspectorSlice*) {
    if (!_editor)
        return;
    Ref<CTParagraphStyle> paragraphStyle = style ? style->copyCTParagraphStyle() : nullptr;
    _editor->setValue_forAttribute_inRange(paragraphStyle.get(), kCTParagraphStyleAttributeName, paragraphRange().get());
}
