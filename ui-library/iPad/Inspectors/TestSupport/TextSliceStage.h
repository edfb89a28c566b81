/*
 * Fills an editable frame with paragraphs, hands spans of them to the pane and presses the
 * controls of its slices. The frame is shared by the whole stage, and paragraphs() replaces its
 * text. A test therefore calls paragraphs() first and passes the spans it returns to
 * inspectSpans().
 */
#pragma once
// Spans of an editable frame in the window, inspected by the slices offered.
#include <string>
#include <utility>
#include <vector>

#include "ui-library/EditableFrame/YJEFTextSpan.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-library/iPad/Inspectors/TestSupport/SliceStage.h"

namespace inspector_test {

class TextSliceStage : public SliceStage {
protected:
    explicit TextSliceStage(CGFloat scale = 1) : SliceStage(scale) { window->addSubview(frame); }

    // Each piece a paragraph of its own alignment; spans over each piece's text, in order.
    std::vector<Ref<YJEFTextSpan>> paragraphs(std::initializer_list<std::pair<std::u16string, CTTextAlignment>> pieces) {
        Ref<NSMutableAttributedString> text = make<NSMutableAttributedString>();
        std::vector<NSRange> ranges;
        for (const auto& [characters, alignment] : pieces) {
            // The length before appending is where the piece starts, and its newline stays outside
            // the range: "ab" and "cde" give (0, 2) and (3, 3).
            ranges.push_back(NSMakeRange(text->length(), characters.size()));
            text->appendAttributedString(yji_test::plain(characters + u"\n", 12, alignment));
        }
        frame->setAttributedText(text);
        // Spans are made only once the frame holds the text, because each carries the generation
        // the frame has at that moment.
        std::vector<Ref<YJEFTextSpan>> spans;
        for (NSRange range : ranges)
            spans.push_back(YJEFTextSpan::initWithRange_generation_editor(range, frame->generation(), frame.get()));
        return spans;
    }
    void inspectSpans(const std::vector<Ref<YJEFTextSpan>>& spans) {
        std::vector<id> objects(spans.begin(), spans.end());
        pane->setInspectedObjects(make<NSArray>(std::move(objects)));
        inspector->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
    }
    static void press(UIControl* segment) { segment->sendActionsForControlEvents(UIControlEventTouchUpInside); }

    Ref<YJIEditableFrame> frame = make<YJIEditableFrame>(CGRectMake(20, 400, 400, 200));
};

}  // namespace inspector_test
