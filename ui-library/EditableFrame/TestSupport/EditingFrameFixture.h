#pragma once
// A frame in the window, editing a short text, with the shared edit menu and the general
// pasteboard emptied before and after each test.
#include <string>

#include "platform/UIKit/UIMenuController.h"
#include "platform/UIKit/UIPasteboard.h"
#include "ui-library/EditableFrame/YJEFTextPosition.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace vorn_test {

class EditingFrameFixture : public ToolkitFixture {
protected:
    EditingFrameFixture() {
        clearShared();
        frame = make<YJIEditableFrame>(CGRectMake(20, 40, 300, 200));
        window->addSubview(frame.get());
    }
    ~EditingFrameFixture() override { clearShared(); }

    static void clearShared() {
        UIMenuController::sharedMenuController()->reset();
        UIPasteboard::generalPasteboard()->setItems(NSArray::array().get());
    }

    // Puts the text in, makes the frame first responder and lays it out.
    void edit(const std::u16string& text) {
        frame->setAttributedText(yji_test::plain(text).get());
        ASSERT_TRUE(frame->becomeFirstResponder());
        frame->layoutIfNeeded();
        // The keyboard has come up.
        host.advance(0.5);
    }
    void select(NSUInteger location, NSUInteger length) {
        frame->setSelectedTextRange(YJEFTextRange::initWithRange_generation(NSMakeRange(location, length),
                                                                            frame->generation())
                                        .get());
        frame->layoutIfNeeded();
    }
    // The middle of the caret before the character at the index, nudged sideways (view
    // coordinates).
    CGPoint caretPoint(NSUInteger index, CGFloat dx = 0) {
        Ref<YJEFTextPosition> position = YJEFTextPosition::initWithIndex(uint32_t(index));
        position->setGeneration(frame->generation());
        const CGRect caret = frame->caretRectForPosition(position.get());
        return CGPointMake(CGRectGetMidX(caret) + dx, CGRectGetMidY(caret));
    }
    // The same point in the window, as touches give it.
    CGPoint windowPoint(NSUInteger index, CGFloat dx = 0) {
        return frame->convertPoint_toView(caretPoint(index, dx), nullptr);
    }
    std::string tapScript(CGPoint at, int taps) {
        std::string script;
        const std::string where = std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
        for (int i = 0; i < taps; ++i)
            script += "touch 1 began " + where + "advance 0.05\ntouch 1 ended " + where + "advance 0.05\n";
        return script + "advance 0.5\n";
    }
    bool menuVisible() { return UIMenuController::sharedMenuController()->isMenuVisible(); }

    Ref<YJIEditableFrame> frame;
};

}  // namespace vorn_test
