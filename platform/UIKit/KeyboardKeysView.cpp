/*
 * Computes the keys of the current page from the view's bounds whenever they are needed, and uses
 * that one layout for drawing, hit testing and frame queries alike. Touches only move the pressed
 * key; the lift decides what is typed and hands it to press, which either changes the page or
 * Shift state here or forwards to the shared KeyboardInput. Changes of state ask for a redraw,
 * since labels and highlights come from that state.
 */
#include "platform/UIKit/KeyboardKeysView.h"

#include <cmath>

#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/KeyboardInput.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(KeyboardKeysView, UIView)

namespace {

constexpr CGFloat KeyGap = 8;
constexpr CGFloat KeyRadius = 5;
constexpr int RowCount = 4;
// Every row is as wide as this many keys of one unit, spare room split on both sides.
constexpr CGFloat RowUnits = 11.5;

// A width in units includes the gap after the key, so units in a row add up without counting gaps.
struct KeySpec {
    const char* name;
    CGFloat units;
};
using Row = std::vector<KeySpec>;

const std::vector<Row>& pageRows(bool symbols) {
    // Rows may hold at most RowUnits. The first row has 10 + 1.5 = 11.5 units and fills the width;
    // the second has 9 + 2 = 11 and is centred.
    static const std::vector<Row> letters = {
        {{"q", 1}, {"w", 1}, {"e", 1}, {"r", 1}, {"t", 1}, {"y", 1}, {"u", 1}, {"i", 1}, {"o", 1}, {"p", 1},
         {KeyboardKeysView::Backspace, 1.5}},
        {{"a", 1}, {"s", 1}, {"d", 1}, {"f", 1}, {"g", 1}, {"h", 1}, {"j", 1}, {"k", 1}, {"l", 1},
         {KeyboardKeysView::Return, 2}},
        {{KeyboardKeysView::Shift, 1.25}, {"z", 1}, {"x", 1}, {"c", 1}, {"v", 1}, {"b", 1}, {"n", 1}, {"m", 1},
         {",", 1}, {".", 1}, {KeyboardKeysView::Shift, 1.25}},
        {{KeyboardKeysView::SymbolsPage, 2}, {KeyboardKeysView::Space, 7.5}, {KeyboardKeysView::SymbolsPage, 2}},
    };
    static const std::vector<Row> digitsAndPunctuation = {
        {{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"5", 1}, {"6", 1}, {"7", 1}, {"8", 1}, {"9", 1}, {"0", 1},
         {KeyboardKeysView::Backspace, 1.5}},
        {{"-", 1}, {"/", 1}, {":", 1}, {";", 1}, {"(", 1}, {")", 1}, {"&", 1}, {"@", 1}, {"\"", 1},
         {KeyboardKeysView::Return, 2}},
        {{".", 1}, {",", 1}, {"?", 1}, {"!", 1}, {"'", 1}, {"#", 1}, {"%", 1}, {"+", 1}, {"=", 1}, {"_", 1}},
        {{KeyboardKeysView::LettersPage, 2}, {KeyboardKeysView::Space, 7.5}, {KeyboardKeysView::LettersPage, 2}},
    };
    return symbols ? digitsAndPunctuation : letters;
}

// Tells typed characters from named keys, which are drawn in the smaller font.
bool isCharacter(const std::string& name) {
    for (const char* named : {KeyboardKeysView::Backspace, KeyboardKeysView::Return, KeyboardKeysView::Shift,
                              KeyboardKeysView::Space, KeyboardKeysView::SymbolsPage, KeyboardKeysView::LettersPage})
        if (name == named)
            return false;
    return true;
}

}  // namespace

std::vector<KeyboardKeysView::Key> KeyboardKeysView::keysOfPage() const {
    const CGRect bounds = this->bounds();
    // Four rows need five gaps, counting those above and below: a height of 216 gives (216 - 40) /
    // 4 = 44.
    const CGFloat rowHeight = (bounds.size.height - (RowCount + 1) * KeyGap) / RowCount;
    // One gap is taken off for the left edge; the right one is part of the last key's units. A
    // width of 928 gives a unit of 80, so a one-unit key is 72 wide.
    const CGFloat unit = (bounds.size.width - KeyGap) / RowUnits;
    std::vector<Key> keys;
    CGFloat y = KeyGap;
    for (const Row& row : pageRows(_symbols)) {
        CGFloat units = 0;
        for (const KeySpec& spec : row)
            units += spec.units;
        // Half of the unused units goes to the left. With a unit of 80, a row of 11 units starts
        // at 8 + 20 = 28.
        CGFloat x = KeyGap + std::round((RowUnits - units) * unit / 2);
        for (const KeySpec& spec : row) {
            const CGFloat width = std::round(spec.units * unit) - KeyGap;
            // Only the frame is rounded; y itself keeps its fraction, so rounding errors do not
            // add up from row to row.
            keys.push_back({spec.name, CGRectMake(x, std::round(y), width, std::round(rowHeight))});
            x += width + KeyGap;
        }
        y += rowHeight + KeyGap;
    }
    return keys;
}

void KeyboardKeysView::showLetters() {
    _symbols = false;
    _shifted = false;
    // A key still held would otherwise stay lit when the keyboard comes up again.
    _pressed.clear();
    setNeedsDisplay();
}

CGRect KeyboardKeysView::frameOfKey(const std::string& name) {
    // Shift is on the letters page twice, and the left one is found first.
    for (const Key& key : keysOfPage())
        if (key.name == name)
            return key.frame;
    return CGRectNull;
}

std::string KeyboardKeysView::labelOf(const std::string& name) const {
    // Shift changes only the letters a to z; punctuation stays as it is. The space bar has an
    // empty label, so its name is not drawn on it.
    if (name.size() == 1 && _shifted && name[0] >= 'a' && name[0] <= 'z')
        return std::string(1, char(name[0] - 'a' + 'A'));
    return name == Space ? std::string() : name;
}

void KeyboardKeysView::drawRect(CGRect) {
    using namespace vorn_uikit;
    CGContextRef c = UIGraphicsGetCurrentContext();
    setFill(c, NeutralPalette::Track);
    CGContextFillRect(c, bounds());
    const std::vector<Key> keys = keysOfPage();
    if (keys.empty())
        return;
    // Sizes follow the key height: a height of 44 gives 18 for characters and 12 for names.
    Ref<UIFont> letterFont = UIFont::systemFontOfSize(std::round(keys.front().frame.size.height * 0.4));
    Ref<UIFont> nameFont = UIFont::systemFontOfSize(std::round(keys.front().frame.size.height * 0.28));
    for (const Key& key : keys) {
        // Shift stays lit while it is in force, not just under the finger. The last argument of
        // the tinted bezel sets a key held down apart from that.
        const bool lit = key.name == _pressed || (key.name == Shift && _shifted);
        if (lit)
            drawTintedBezel(c, key.frame, KeyRadius, key.name == _pressed);
        else
            drawBezel(c, key.frame, KeyRadius, false, true);
        setFill(c, lit ? NeutralPalette::TextOnTint : NeutralPalette::Text);
        Ref<NSString> label = NSString::stringWithUTF8String(labelOf(key.name));
        UIFont* font = isCharacter(key.name) ? letterFont.get() : nameFont.get();
        const CGSize size = sizeWithFont(label.get(), font);
        drawAtPoint_withFont(label.get(),
                             CGPointMake(std::round(CGRectGetMidX(key.frame) - size.width / 2),
                                         std::round(CGRectGetMidY(key.frame) - size.height / 2)),
                             font);
    }
}

std::string KeyboardKeysView::keyAt(NSSet* touches) const {
    // One touch of the set is used. A null or empty set gives the empty name, the same as a point
    // between keys.
    auto* touch = touches ? cast<UITouch>(touches->anyObject()) : nullptr;
    if (!touch)
        return std::string();
    const CGPoint point = touch->locationInView(const_cast<KeyboardKeysView*>(this));
    for (const Key& key : keysOfPage())
        if (CGRectContainsPoint(key.frame, point))
            return key.name;
    return std::string();
}

void KeyboardKeysView::setPressedKey(const std::string& name) {
    // Moves within one key cause no redraw.
    if (name == _pressed)
        return;
    _pressed = name;
    setNeedsDisplay();
}

void KeyboardKeysView::touchesBegan_withEvent(NSSet* touches, UIEvent*) { setPressedKey(keyAt(touches)); }

void KeyboardKeysView::touchesMoved_withEvent(NSSet* touches, UIEvent*) { setPressedKey(keyAt(touches)); }

void KeyboardKeysView::touchesEnded_withEvent(NSSet* touches, UIEvent*) {
    // The key under the lifting finger counts, even if the touch began on another. Lifting between
    // keys types nothing.
    const std::string name = keyAt(touches);
    setPressedKey(std::string());
    if (!name.empty())
        press(name);
}

// A cancelled touch puts out the highlight and types nothing.
void KeyboardKeysView::touchesCancelled_withEvent(NSSet*, UIEvent*) { setPressedKey(std::string()); }

// Sends key presses without releases, which is enough because KeyboardInput acts on the release of
// modifiers alone. This Shift stays in the view and never reaches KeyboardInput, so it does not
// extend a selection.
void KeyboardKeysView::press(const std::string& name) {
    vorn_uikit::KeyboardInput& input = vorn_uikit::KeyboardInput::shared();
    if (name == Backspace) {
        input.handleKey("Backspace", true);
    } else if (name == Return) {
        input.handleKey("Return", true);
    } else if (name == Shift) {
        _shifted = !_shifted;
    } else if (name == SymbolsPage || name == LettersPage) {
        _symbols = name == SymbolsPage;
        _shifted = false;
    } else if (name == Space) {
        input.handleText(NS(" "));
    } else {
        // The label is read while Shift still holds, so "a" is typed as "A", and then Shift is
        // dropped. Space, Backspace and Return leave it as it was.
        input.handleText(NSString::stringWithUTF8String(labelOf(name)).get());
        _shifted = false;
    }
    setNeedsDisplay();
}
