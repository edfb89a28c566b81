#pragma once
// The keys of the on-screen keyboard, for a person with a pointer and no keyboard: letters with
// Shift, digits and punctuation on a second page, a space bar, Backspace and Return. A key types
// when the touch that pressed it lifts over it, through the same path as a real keyboard's keys
// (KeyboardInput), so what a field does with a key is the same either way. Shift makes the next
// letter a capital. The keyboard keeps one such view (UIKeyboard).
#include <string>
#include <vector>

#include "platform/UIKit/UIView.h"

class KeyboardKeysView : public UIView {
    VORN_DECLARE_CLASS(KeyboardKeysView)
public:
    using UIView::UIView;

    // The names of the keys that are not characters.
    static constexpr const char* Backspace = "delete";
    static constexpr const char* Return = "return";
    static constexpr const char* Shift = "shift";
    static constexpr const char* Space = "space";
    static constexpr const char* SymbolsPage = "123";
    static constexpr const char* LettersPage = "ABC";

    // Where the key of that name (a character as typed unshifted, or a name above) lies in this
    // view on the page shown; the null rectangle when the page has none.
    CGRect frameOfKey(const std::string& name);
    bool isShifted() const { return _shifted; }
    // The letters again, unshifted: the keyboard rises this way for each new field.
    void showLetters();

    void drawRect(CGRect rect) override;
    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;

private:
    struct Key {
        std::string name;
        CGRect frame;
    };
    std::vector<Key> keysOfPage() const;
    // The name of the key under the touch; empty between keys.
    std::string keyAt(NSSet* touches) const;
    void press(const std::string& name);
    std::string labelOf(const std::string& name) const;
    void setPressedKey(const std::string& name);

    bool _symbols = false;
    bool _shifted = false;
    std::string _pressed;
};
