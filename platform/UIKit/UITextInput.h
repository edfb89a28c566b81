#pragma once
// The text input system: what a responder that takes typed text answers. UIKeyInput is the least
// (insert, delete backward, whether there is text); UITextInput adds positions and ranges in the
// text (UTF-16 offsets), the selection, marked (composed, not yet committed) text, geometry for the
// caret and selection, and tells its input delegate around each change. UITextInputTraits are the
// keyboard's settings. A responder that answers UIKeyInput raises the keyboard when it becomes
// first responder (UIKeyboard.h).
//
// Every range handed in is clamped to the text and widened to whole characters (TextBoundaries.h)
// before it is read or replaced.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"
#include "platform/UIKit/UIGeometry.h"

class UIColor;
class UIFont;
class UITextInput;
class UIView;

// The platform's numbers.
enum UITextStorageDirection : NSInteger {
    UITextStorageDirectionForward = 0,
    UITextStorageDirectionBackward = 1,
};
enum UITextLayoutDirection : NSInteger {
    UITextLayoutDirectionRight = 2,
    UITextLayoutDirectionLeft = 3,
    UITextLayoutDirectionUp = 4,
    UITextLayoutDirectionDown = 5,
};
// A storage or a layout direction.
using UITextDirection = NSInteger;

enum UITextGranularity : NSInteger {
    UITextGranularityCharacter = 0,
    UITextGranularityWord = 1,
    UITextGranularitySentence = 2,
    UITextGranularityParagraph = 3,
    UITextGranularityLine = 4,
    UITextGranularityDocument = 5,
};

enum UITextWritingDirection : NSInteger {
    UITextWritingDirectionNatural = -1,
    UITextWritingDirectionLeftToRight = 0,
    UITextWritingDirectionRightToLeft = 1,
};

enum UITextAutocapitalizationType : NSInteger {
    UITextAutocapitalizationTypeNone = 0,
    UITextAutocapitalizationTypeWords = 1,
    UITextAutocapitalizationTypeSentences = 2,
    UITextAutocapitalizationTypeAllCharacters = 3,
};
enum UITextAutocorrectionType : NSInteger {
    UITextAutocorrectionTypeDefault = 0,
    UITextAutocorrectionTypeNo = 1,
    UITextAutocorrectionTypeYes = 2,
};
enum UITextSpellCheckingType : NSInteger {
    UITextSpellCheckingTypeDefault = 0,
    UITextSpellCheckingTypeNo = 1,
    UITextSpellCheckingTypeYes = 2,
};
enum UIKeyboardType : NSInteger {
    UIKeyboardTypeDefault = 0,
    UIKeyboardTypeASCIICapable = 1,
    UIKeyboardTypeNumbersAndPunctuation = 2,
    UIKeyboardTypeURL = 3,
    UIKeyboardTypeNumberPad = 4,
    UIKeyboardTypePhonePad = 5,
    UIKeyboardTypeNamePhonePad = 6,
    UIKeyboardTypeEmailAddress = 7,
    UIKeyboardTypeDecimalPad = 8,
    UIKeyboardTypeTwitter = 9,
};
enum UIKeyboardAppearance : NSInteger {
    UIKeyboardAppearanceDefault = 0,
    UIKeyboardAppearanceAlert = 1,
};
enum UIReturnKeyType : NSInteger {
    UIReturnKeyDefault = 0,
    UIReturnKeyGo = 1,
    UIReturnKeyGoogle = 2,
    UIReturnKeyJoin = 3,
    UIReturnKeyNext = 4,
    UIReturnKeyRoute = 5,
    UIReturnKeySearch = 6,
    UIReturnKeySend = 7,
    UIReturnKeyYahoo = 8,
    UIReturnKeyDone = 9,
    UIReturnKeyEmergencyCall = 10,
};

// Keys of textStylingAtPosition_inDirection's dictionary.
inline NSString* const UITextInputTextFontKey = NS("UITextInputTextFontKey");
inline NSString* const UITextInputTextColorKey = NS("UITextInputTextColorKey");
inline NSString* const UITextInputTextBackgroundColorKey = NS("UITextInputTextBackgroundColorKey");

// A place in a text: the UTF-16 offset from its start.
class UITextPosition : public NSObject {
    VORN_DECLARE_CLASS(UITextPosition)
public:
    explicit UITextPosition(NSInteger offset = 0) : _offset(offset) {}
    static Ref<UITextPosition> positionWithOffset(NSInteger offset) { return make<UITextPosition>(offset); }
    NSInteger offset() const { return _offset; }
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return static_cast<NSUInteger>(_offset); }

private:
    NSInteger _offset;
};

// From one position to another, start never after end.
class UITextRange : public NSObject {
    VORN_DECLARE_CLASS(UITextRange)
public:
    UITextRange(NSInteger start, NSInteger end);
    static Ref<UITextRange> rangeWithNSRange(NSRange range);
    UITextPosition* start() const { return _start.get(); }
    UITextPosition* end() const { return _end.get(); }
    bool isEmpty() const { return _start->offset() == _end->offset(); }
    NSRange nsRange() const;
    bool isEqual(NSObject* other) override;

private:
    Ref<UITextPosition> _start;
    Ref<UITextPosition> _end;
};

class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;
    virtual bool hasText() = 0;
    virtual void insertText(NSString* text) = 0;
    virtual void deleteBackward() = 0;
};

// The keyboard's settings for a responder; stored, read by the keyboard.
class UITextInputTraits {
public:
    virtual ~UITextInputTraits() = default;
    UITextAutocapitalizationType autocapitalizationType() const { return _autocapitalization; }
    void setAutocapitalizationType(UITextAutocapitalizationType type) { _autocapitalization = type; }
    UITextAutocorrectionType autocorrectionType() const { return _autocorrection; }
    void setAutocorrectionType(UITextAutocorrectionType type) { _autocorrection = type; }
    UITextSpellCheckingType spellCheckingType() const { return _spellChecking; }
    void setSpellCheckingType(UITextSpellCheckingType type) { _spellChecking = type; }
    UIKeyboardType keyboardType() const { return _keyboardType; }
    void setKeyboardType(UIKeyboardType type) { _keyboardType = type; }
    UIKeyboardAppearance keyboardAppearance() const { return _keyboardAppearance; }
    void setKeyboardAppearance(UIKeyboardAppearance appearance) { _keyboardAppearance = appearance; }
    UIReturnKeyType returnKeyType() const { return _returnKeyType; }
    void setReturnKeyType(UIReturnKeyType type) { _returnKeyType = type; }
    bool enablesReturnKeyAutomatically() const { return _enablesReturnKeyAutomatically; }
    void setEnablesReturnKeyAutomatically(bool enables) { _enablesReturnKeyAutomatically = enables; }
    bool isSecureTextEntry() const { return _secureTextEntry; }
    virtual void setSecureTextEntry(bool secure) { _secureTextEntry = secure; }

private:
    UITextAutocapitalizationType _autocapitalization = UITextAutocapitalizationTypeSentences;
    UITextAutocorrectionType _autocorrection = UITextAutocorrectionTypeDefault;
    UITextSpellCheckingType _spellChecking = UITextSpellCheckingTypeDefault;
    UIKeyboardType _keyboardType = UIKeyboardTypeDefault;
    UIKeyboardAppearance _keyboardAppearance = UIKeyboardAppearanceDefault;
    UIReturnKeyType _returnKeyType = UIReturnKeyDefault;
    bool _enablesReturnKeyAutomatically = false;
    bool _secureTextEntry = false;
};

// Told around every change of the text or the selection that did not come from the input system
// itself (the system knows of its own).
class UITextInputDelegate {
public:
    virtual ~UITextInputDelegate() = default;
    virtual void selectionWillChange(UITextInput*) {}
    virtual void selectionDidChange(UITextInput*) {}
    virtual void textWillChange(UITextInput*) {}
    virtual void textDidChange(UITextInput*) {}
};

class UITextInputStringTokenizer;

// The document side of text input, over the text and selection a responder keeps. A class that
// answers it supplies the primitives below; the rest is worked out here from them.
class UITextInput : public UIKeyInput, public UITextInputTraits {
public:
    ~UITextInput() override;

    // Primitives.
    virtual NSString* textInputText() const = 0;
    virtual NSRange selectedRange() const = 0;
    virtual void setSelectedRange(NSRange range) = 0;
    // Replaces the characters as typing would, asking the responder's delegate first; answers
    // whether it did.
    virtual bool replaceCharactersFromInput(NSRange range, NSString* text) = 0;
    virtual CGRect caretRectForPosition(UITextPosition* position) = 0;
    virtual Ref<UITextPosition> closestPositionToPoint(CGPoint point) = 0;
    // The view the geometry is in.
    virtual UIView* textInputView() = 0;

    // The document.
    Ref<NSString> textInRange(UITextRange* range) const;
    void replaceRange_withText(UITextRange* range, NSString* text);
    Ref<UITextRange> selectedTextRange() const;
    void setSelectedTextRange(UITextRange* range);
    Ref<UITextPosition> beginningOfDocument() const;
    Ref<UITextPosition> endOfDocument() const;

    // Marked text: a span of composed text that the next marked text replaces, until it is
    // unmarked (committed) or replaced by inserted text. The selected range is within it.
    virtual Ref<UITextRange> markedTextRange() const;
    NSDictionary* markedTextStyle() const { return _markedTextStyle.get(); }
    void setMarkedTextStyle(NSDictionary* style) { _markedTextStyle = style; }
    virtual void setMarkedText_selectedRange(NSString* markedText, NSRange selectedRange);
    virtual void unmarkText();

    // Positions and ranges.
    Ref<UITextRange> textRangeFromPosition_toPosition(UITextPosition* from, UITextPosition* to) const;
    // Null when the position would fall outside the text.
    Ref<UITextPosition> positionFromPosition_offset(UITextPosition* position, NSInteger offset) const;
    virtual Ref<UITextPosition> positionFromPosition_inDirection_offset(UITextPosition* position,
                                                                        UITextDirection direction, NSInteger offset);
    NSComparisonResult comparePosition_toPosition(UITextPosition* a, UITextPosition* b) const;
    NSInteger offsetFromPosition_toPosition(UITextPosition* from, UITextPosition* to) const;
    Ref<UITextPosition> positionWithinRange_farthestInDirection(UITextRange* range, UITextDirection direction) const;
    Ref<UITextRange> characterRangeByExtendingPosition_inDirection(UITextPosition* position,
                                                                   UITextDirection direction) const;
    UITextWritingDirection baseWritingDirectionForPosition_inDirection(UITextPosition* position,
                                                                       UITextStorageDirection direction) const;
    void setBaseWritingDirection_forRange(UITextWritingDirection, UITextRange*) {}

    // Geometry, in textInputView's coordinates.
    virtual CGRect firstRectForRange(UITextRange* range);
    // One rectangle a line the range covers.
    virtual Ref<NSArray> selectionRectsForRange(UITextRange* range);
    Ref<UITextPosition> closestPositionToPoint_withinRange(CGPoint point, UITextRange* range);
    Ref<UITextRange> characterRangeAtPoint(CGPoint point);
    // The font and colours at the position: the responder's own.
    virtual Ref<NSDictionary> textStylingAtPosition_inDirection(UITextPosition* position,
                                                                UITextStorageDirection direction);

    UITextInputDelegate* inputDelegate() const { return _inputDelegate; }
    void setInputDelegate(UITextInputDelegate* delegate) { _inputDelegate = delegate; }
    // Made on first use, over this input.
    virtual UITextInputStringTokenizer* tokenizer();

    // The end of the selection that keys extending it keep still.
    NSUInteger selectionAnchor() const { return _selectionAnchor; }
    void setSelectionAnchor(NSUInteger offset) { _selectionAnchor = offset; }

protected:
    // The marked range, location NSNotFound for none; the class keeps it across its edits.
    NSRange markedRange() const { return _markedRange; }
    void setMarkedRange(NSRange range) { _markedRange = range; }
    bool hasMarkedText() const { return _markedRange.location != static_cast<NSUInteger>(NSNotFound); }
    // The range clamped to the text and widened to whole characters.
    NSRange wholeCharacterRange(NSRange range) const;

private:
    UITextInputDelegate* _inputDelegate = nullptr;
    NSRange _markedRange{static_cast<NSUInteger>(NSNotFound), 0};
    Ref<NSDictionary> _markedTextStyle;
    // A UITextInputStringTokenizer, which knows this class.
    Ref<NSObject> _tokenizer;
    NSUInteger _selectionAnchor = 0;
};
