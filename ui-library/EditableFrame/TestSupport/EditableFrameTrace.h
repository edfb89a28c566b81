/*
 * Turns each callback and notification from one frame into a line of text on a single list, so a
 * test can check the order across all three channels as well as within one. A trace hooks itself
 * up when it is built and unhooks when it is destroyed. It holds the frame by a raw pointer, so
 * the frame has to outlive it.
 */
#pragma once
// What an editable frame tells its delegate, its input delegate and its observers, written down in
// order, for tests that compare what the frame did.
#include <string>
#include <vector>

#include "platform/Foundation/NSNotificationCenter.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"

namespace vorn_test {

// A null string is written as "(null)", which keeps "shouldInsert (null)" apart from the
// "shouldInsert " of an empty text.
inline std::string utf8(NSString* string) { return string ? string->UTF8String() : "(null)"; }

// Records what the frame tells its delegate, its input delegate and its observers, in order.
class EditableFrameTrace : public YJIEditableFrameDelegate, public UITextInputDelegate {
public:
    explicit EditableFrameTrace(YJIEditableFrame* frame) : _frame(frame) {
        frame->setDelegate(this);
        frame->setInputDelegate(this);
        // Each notification is paired with the line it adds, and registering with the frame as the
        // object leaves out those posted by other frames.
        const std::pair<NSString*, const char*> notifications[] = {
            {YJIEditableFrameTextDidChangeNotification, "didChangeNotification"},
            {YJIEditableFrameTextDidBeginEditingNotification, "didBeginEditingNotification"},
            {YJIEditableFrameTextDidEndEditingNotification, "didEndEditingNotification"},
        };
        for (const auto& [name, line] : notifications)
            NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
                _observer.get(), [this, line = std::string(line)](NSNotification*) { events.push_back(line); }, name,
                frame);
    }
    ~EditableFrameTrace() override {
        // The closures capture this, so they must be gone before the trace is. They were all
        // registered under _observer, so one call removes the three of them.
        NSNotificationCenter::defaultCenter()->removeObserver(_observer.get());
        _frame->setDelegate(nullptr);
        _frame->setInputDelegate(nullptr);
    }

    bool answersShouldInsertText() const override { return true; }
    bool answersShouldDeleteBackwardsFromIndex() const override { return true; }
    bool answersContentsChanged() const override { return true; }
    bool answersSelectionChanged() const override { return true; }
    // The question is recorded before it is answered, so a refused insertion still leaves its
    // line. Setting allowInsert to false refuses the text.
    bool textView_shouldInsertText(YJIEditableFrame*, NSString* text) override {
        events.push_back("shouldInsert " + utf8(text));
        return allowInsert;
    }
    bool textView_shouldDeleteBackwardsFromIndex(YJIEditableFrame*, NSUInteger index) override {
        events.push_back("shouldDelete " + std::to_string(index));
        return true;
    }
    void textViewContentsChanged(YJIEditableFrame*) override { events.push_back("contentsChanged"); }
    void textViewSelectionChanged(YJIEditableFrame*) override { events.push_back("selectionChanged"); }
    void textViewWillEndEditing(YJIEditableFrame*) override { events.push_back("willEndEditing"); }
    void textViewDidEndEditing(YJIEditableFrame*) override { events.push_back("didEndEditing"); }
    void textWillChange(UITextInput*) override { events.push_back("textWillChange"); }
    void textDidChange(UITextInput*) override { events.push_back("textDidChange"); }

    std::vector<std::string> events;
    bool allowInsert = true;

private:
    YJIEditableFrame* _frame;
    // Stands for the trace in the notification center, and as a default member initializer it
    // exists before the constructor body registers with it.
    Ref<NSObject> _observer = make<NSObject>();
};

}  // namespace vorn_test
