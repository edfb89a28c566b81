#pragma once
// Notes what a text field tells the world, in order, as short lines: its delegate's questions
// and news and its text notifications. Questions are answered yes unless a test says otherwise.
// The lines are the trace that a live run and its replay must share.
#include <string>
#include <utility>
#include <vector>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UITextField.h"

namespace vorn_test {

class TextEntryTrace : public UITextFieldDelegate {
public:
    std::vector<std::string> lines;
    bool allowsEnd = true;
    bool allowsReturn = true;
    // Replacements holding this text are refused.
    std::string refused = "#";

    ~TextEntryTrace() override { NSNotificationCenter::defaultCenter()->removeObserver(_observer.get()); }

    void watch(UITextField* field) {
        field->setDelegate(this);
        for (NSString* name : {UITextFieldTextDidBeginEditingNotification, UITextFieldTextDidChangeNotification,
                               UITextFieldTextDidEndEditingNotification})
            NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
                _observer.get(),
                // Without "UITextFieldText".
                [this](NSNotification* n) { lines.push_back(n->name()->UTF8String().substr(15)); }, name, field);
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }

    bool textFieldShouldBeginEditing(UITextField*) override { return note("should begin", true); }
    void textFieldDidBeginEditing(UITextField*) override { lines.push_back("did begin"); }
    bool textFieldShouldEndEditing(UITextField*) override { return note("should end", allowsEnd); }
    void textFieldDidEndEditing(UITextField*) override { lines.push_back("did end"); }
    bool textField_shouldChangeCharactersInRange_replacementString(UITextField*, NSRange range,
                                                                   NSString* text) override {
        const std::string replacement = text->UTF8String();
        return note("should change " + std::to_string(range.location) + "," + std::to_string(range.length) + " \"" +
                        replacement + "\"",
                    replacement.find(refused) == std::string::npos);
    }
    bool textFieldShouldClear(UITextField*) override { return note("should clear", true); }
    bool textFieldShouldReturn(UITextField*) override { return note("should return", allowsReturn); }

protected:
    bool note(const std::string& line, bool answer) {
        lines.push_back(line);
        return answer;
    }

private:
    // Stands for the trace with the notification centre.
    Ref<NSObject> _observer = make<NSObject>();
};

}  // namespace vorn_test
