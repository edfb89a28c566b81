/*
 * Edits rich text held in a styled-text storage and keeps the selection, marked range and typing
 * attributes in step with it. An edit opens with YJIEditableFrameBeginChange, changes the storage,
 * then runs _didChangeContent, which raises _generation and fills in default attributes, and
 * closes the storage again before the selection moves and listeners hear of it. _changingStorage
 * is set for that whole stretch, so that textStorageDidProcessEditing can tell the view's own
 * edits from changes made directly on the storage. Becoming and resigning first responder switch
 * the gesture recognizers and the editing flag, and a counted timer decides how long the caret
 * stays solid after activity.
 */
#include "ui-library/EditableFrame/YJIEditableFrame.h"

#include <algorithm>

#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "platform/CoreText/CTBase.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "platform/UIKit/TextBoundaries.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/EditableFrame/YJIEditMenuController.h"
#include "ui-library/EditableFrame/YJIEditableFrameTextInspector.h"
#include "ui-library/EditableFrame/YJITextCursorOverlay.h"
#include "ui-library/EditableFrame/YJITextInputStringTokenizer.h"
#include "ui-library/TextLayout/YJITextLayout.h"
#include "ui-library/TextLayout/YJITextLayoutFixupParagraphStyles.h"
#include "ui-library/Loupe/YJILoupeOverlay.h"
#include "ui-library/TextLayout/YJITextLayoutFunctions.h"

VORN_DEFINE_CLASS(YJIEditableFrame, YJIScalingView)

namespace {

// As the location of the marked range, this stands for no marked text.
constexpr NSUInteger NotFound = static_cast<NSUInteger>(NSNotFound);
constexpr NSUInteger FlexibleWidthAndHeight = 2 | 16;

// Text typed beside an attachment must not become a second attachment. The dictionary passed in is
// returned itself, not copied, when it is null or holds no attachment.
Ref<NSDictionary> withoutAttachment(NSDictionary* attributes) {
    if (!attributes || !attributes->objectForKey(WJAttachmentAttributeName))
        return attributes;
    Ref<NSMutableDictionary> copy = NSMutableDictionary::dictionaryWithDictionary(attributes);
    copy->removeObjectForKey(WJAttachmentAttributeName);
    return copy;
}

// The smallest range covering both, including any gap between them: {2,3} and {5,4} give start 2
// and end 9, so {2,7}.
NSRange unionRange(NSRange a, NSRange b) {
    const NSUInteger start = std::min(a.location, b.location);
    return NSMakeRange(start, std::max(NSMaxRange(a), NSMaxRange(b)) - start);
}

}  // namespace

// No storage is made here; textStorage() creates it on first use. The edit menu controller is
// given this view, and the destructor invalidates it in turn.
YJIEditableFrame::YJIEditableFrame(CGRect frame) : YJIScalingView(frame) {
    setContentMode(UIViewContentModeTopLeft);
    setClearsContextBeforeDrawing(true);
    _defaultFont = YJIGlobalDefaultFont();
    _linkTextAttributes = YJITextLayout::defaultLinkTextAttributes();
    _flags.textNeedsUpdate = true;
    _flags.showSelectionThumbs = true;
    _markedRangeBorderColor = UIColor::colorWithRed_green_blue_alpha(213 / 255.0, 225 / 255.0, 237 / 255.0, 1);
    _markedRangeBackgroundColor = UIColor::colorWithRed_green_blue_alpha(236 / 255.0, 240 / 255.0, 248 / 255.0, 1);
    setUserInteractionEnabled(true);
    setAutoresizingMask(FlexibleWidthAndHeight);
    _editMenuController = YJIEditMenuController::initWithEditableFrame(this);
}

// The coder is not read. The flag set here makes didMoveToWindow register for the scrolling of
// enclosing scroll views the first time the view reaches a window.
Ref<YJIEditableFrame> YJIEditableFrame::initWithCoder(NSObject*) {
    Ref<YJIEditableFrame> view = make<YJIEditableFrame>();
    view->_flags.loadingFromArchive = true;
    return view;
}

// Objects that point back at this view can outlive it, so each is cut off here before the members
// are released.
YJIEditableFrame::~YJIEditableFrame() {
    _editMenuController->invalidate();
    YJIUnregisterForAncestorScrollNotifications(this);
    removeThumbsAndLoupe();
    // A blinking caret's endless animation holds the caret as its delegate.
    if (_cursorOverlay)
        _cursorOverlay->layer()->removeAllAnimations();
    // The run loop keeps a scheduled timer alive, and this one's block holds a bare pointer to the
    // view; left running, it would fire into a destroyed object.
    if (_solidityTimer)
        _solidityTimer->invalidate();
    // The storage may be shared with whoever passed it to setTextStorage, so it can live on and
    // must not keep reporting to this view.
    if (_content)
        _content->setDelegate(nullptr);
    if (_textInspector)
        _textInspector->forgetFrame();
}

Class* YJIEditableFrame::textStorageClass() const { return WJTextStorage_::classObject(); }

// MARK: Content

WJTextStorage_* YJIEditableFrame::textStorage() {
    // Made on first use from textStorageClass(), so a subclass can choose the class. The delegate
    // is set at once so that edits made directly on the storage are reported from the start.
    if (!_content) {
        _content = cast<WJTextStorage_>(textStorageClass()->createInstance());
        _content->setDelegate(this);
    }
    return _content.get();
}

// Does not create a storage, unlike textStorage(); a view without one has length 0.
NSUInteger YJIEditableFrame::length() { return _content ? _content->length() : 0; }

void YJIEditableFrame::setTextStorage(WJTextStorage_* storage) {
    if (storage == _content.get())
        return;
    // No batch is opened, because it would be opened on the old storage and closed on the new one.
    // For the same reason _changingStorage is cleared by hand below instead of through
    // endStorageBatch.
    if (!YJIEditableFrameBeginChange(YJIEditableFrameChangeTellsInputDelegate | YJIEditableFrameChangeWithoutStorageBatch))
        return;
    if (_content)
        _content->setDelegate(nullptr);
    _content = storage;
    if (_content)
        _content->setDelegate(this);
    // Calls textStorage(), so passing a null storage ends with a fresh empty one. It also runs
    // before the caret is placed, so that the new selection carries the new generation.
    _didChangeContent();
    _changingStorage = false;
    unmarkText();
    selectCaretAtEndWithNotification();
    if (UITextInputDelegate* input = inputDelegate())
        input->textDidChange(this);
    setNeedsDisplay();
}

Ref<NSAttributedString> YJIEditableFrame::attributedText() {
    // The snapshot ends in an added newline, which is left off: a five-character text has a
    // six-character snapshot, of which {0,5} is returned. Once attribute transforms have altered
    // the snapshot it no longer matches the stored text, and the storage is copied instead.
    if (_immutableContent && !_flags.immutableContentHasAttributeTransforms)
        return _immutableContent->attributedSubstringFromRange(NSMakeRange(0, _immutableContent->length() - 1));
    return make<NSAttributedString>(textStorage());
}

void YJIEditableFrame::setAttributedText(NSAttributedString* text) {
    WJTextStorage_* storage = textStorage();
    // The input delegate may change the text, or swap the storage, while being told. Either raises
    // the generation and ends the call here, so the storage pointer fetched above is not used
    // after it went stale.
    if (!YJIEditableFrameBeginChange(YJIEditableFrameChangeTellsInputDelegate))
        return;
    Ref<NSAttributedString> replacement = text ? Ref<NSAttributedString>(text) : make<NSAttributedString>(NS(""));
    storage->replaceCharactersInRange_withAttributedString(NSMakeRange(0, storage->length()), replacement.get());
    _didChangeContent();
    endStorageBatch();
    unmarkText();
    selectCaretAtEndWithNotification();
    if (UITextInputDelegate* input = inputDelegate())
        input->textDidChange(this);
    setNeedsDisplay();
}

bool YJIEditableFrame::hasText() { return length() != 0; }

unichar YJIEditableFrame::characterAtIndex(NSUInteger index) { return textStorage()->characters().at(index); }

Ref<NSString> YJIEditableFrame::textInRange(UITextRange* range) {
    auto* textRange = cast<YJEFTextRange>(range);
    if (!textRange)
        return nullptr;
    // Positions from before an edit may lie past the end: in "hello", a range from 3 to 9 is
    // clipped to {3,2} and gives "lo".
    const NSRange clipped = clippedRange(textRange->range());
    if (clipped.length == 0 || textRange->end()->index() <= textRange->start()->index())
        return NS("");
    return NSString::stringWithUTF16(std::u16string(textStorage()->characters().substr(clipped.location, clipped.length)));
}

Ref<NSAttributedString> YJIEditableFrame::_attributedTextInRange(UITextRange* range) {
    auto* textRange = cast<YJEFTextRange>(range);
    if (!textRange)
        return nullptr;
    if (textRange->end()->index() <= textRange->start()->index())
        return make<NSAttributedString>(NS(""));
    return textStorage()->attributedSubstringFromRange(clippedRange(textRange->range()));
}

// Null selects the global default font. Existing text is not touched here: the next
// _didChangeContent gives the font to runs that have none, and runs that already hold a font keep
// it.
void YJIEditableFrame::setDefaultCTFont(CTFont* font) {
    if (!font)
        font = YJIGlobalDefaultFont();
    _defaultFont = font;
}

// MARK: Attributes

Ref<NSDictionary> YJIEditableFrame::_allDefaultAttributes() const {
    Ref<NSMutableDictionary> attributes = make<NSMutableDictionary>();
    if (_defaultParagraphStyle)
        attributes->setObject_forKey(_defaultParagraphStyle.get(), kCTParagraphStyleAttributeName);
    if (_defaultFont)
        attributes->setObject_forKey(_defaultFont.get(), kCTFontAttributeName);
    if (_textColor)
        attributes->setObject_forKey(_textColor->CGColor(), kCTForegroundColorAttributeName);
    return attributes;
}

NSDictionary* YJIEditableFrame::attributesOfCharacterAt(NSUInteger index) {
    WJTextStorage_* storage = textStorage();
    if (storage->length() == 0)
        return nullptr;
    // An index at or past the end reads the last character, so a caret after the text still finds
    // attributes. Empty text has none and gives null above.
    return storage->attributesAtIndex_effectiveRange(std::min(index, storage->length() - 1), nullptr);
}

// Explicitly set attributes win. Otherwise new text takes after the character before the
// selection's end: with the end at 5 that is index 4, and at 0 it is the first character. Empty
// text gives null, and _didChangeContent then supplies the defaults to whatever is inserted.
Ref<NSDictionary> YJIEditableFrame::typingAttributes() {
    if (_typingAttributes)
        return _typingAttributes;
    const NSUInteger textLength = length();
    if (textLength == 0)
        return nullptr;
    NSUInteger i = textLength;
    if (_selection)
        i = std::min<NSUInteger>(i, _selection->end()->index());
    return withoutAttachment(attributesOfCharacterAt(i == 0 ? 0 : i - 1));
}

void YJIEditableFrame::setTypingAttributes(NSDictionary* attributes) {
    if (attributes == _typingAttributes.get() ||
        (attributes && _typingAttributes && attributes->isEqual(_typingAttributes.get())))
        return;
    Ref<NSDictionary> kept = withoutAttachment(attributes);
    // Copied, because withoutAttachment may hand back the caller's own dictionary, which could be
    // mutable and change later.
    _typingAttributes = kept ? NSDictionary::dictionaryWithDictionary(kept.get()) : nullptr;
}

bool YJIEditableFrame::addressesTypingAttributes(YJEFTextRange* range) const {
    if (!range || !_selection)
        return false;
    // The selection's own range object counts even when it is not empty. Another object counts
    // only when it is an empty range equal to the selection, so a separate range over selected
    // characters addresses the characters themselves.
    return range == _selection.get() || (range->isEmpty() && range->isEqualToRange(_selection.get()));
}

Ref<NSDictionary> YJIEditableFrame::attributesInRange(YJEFTextRange* range) {
    if (addressesTypingAttributes(range))
        return typingAttributes();
    if (!range)
        return nullptr;
    // Only the first character of the range is consulted; attributes that change further along are
    // not reported.
    return attributesOfCharacterAt(clippedIndex(range->start()));
}

Ref<NSObject> YJIEditableFrame::attribute_inRange(NSString* name, YJEFTextRange* range) {
    Ref<NSDictionary> attributes = attributesInRange(range);
    return attributes ? Ref<NSObject>(attributes->objectForKey(name)) : nullptr;
}

// Gives the attribute's value at the position and, if asked, the whole stretch that shares it.
// When there is no position or no text it returns null and leaves effectiveRange as it was.
Ref<NSObject> YJIEditableFrame::attribute_atPosition_effectiveRange(NSString* name, YJEFTextPosition* position,
                                                                    Ref<YJEFTextRange>* effectiveRange) {
    WJTextStorage_* storage = textStorage();
    if (!position || storage->length() == 0)
        return nullptr;
    NSRange effective{};
    NSDictionary* attributes =
        storage->attributesAtIndex_effectiveRange(std::min(clippedIndex(position), storage->length() - 1), &effective);
    Ref<NSObject> value = attributes->objectForKey(name);
    if (!effectiveRange)
        return value;
    // The runs on either side that hold the same value belong to the attribute's range.
    const auto sameValue = [&](NSUInteger index, NSRange* run) {
        // Two missing values also compare equal, so a stretch without the attribute is reported as
        // one range too.
        NSObject* other = storage->attributesAtIndex_effectiveRange(index, run)->objectForKey(name);
        return other == value.get() || (other && value && other->isEqual(value.get()));
    };
    NSRange run{};
    // The storage splits runs wherever any attribute differs. With one font over {0,3} and {3,4}
    // but two colours, a query at 4 starts from {3,4} and grows to {0,7}.
    while (effective.location > 0 && sameValue(effective.location - 1, &run))
        effective = unionRange(effective, run);
    while (NSMaxRange(effective) < storage->length() && sameValue(NSMaxRange(effective), &run))
        effective = unionRange(effective, run);
    *effectiveRange = newRange(effective);
    return value;
}

void YJIEditableFrame::setValue_forAttribute_inRange(NSObject* value, NSString* name, YJEFTextRange* range) {
    // For the caret or the selection object nothing in the storage changes: the value goes into
    // the typing attributes, built on those in force, and null removes the key. Text delegates are
    // not told.
    if (addressesTypingAttributes(range)) {
        Ref<NSDictionary> current = typingAttributes();
        Ref<NSMutableDictionary> attributes =
            current ? NSMutableDictionary::dictionaryWithDictionary(current.get()) : make<NSMutableDictionary>();
        if (value)
            attributes->setObject_forKey(value, name);
        else
            attributes->removeObjectForKey(name);
        setTypingAttributes(attributes.get());
        return;
    }
    if (!range || range->end()->index() < range->start()->index())
        return;
    _setSolidCaret(0);
    // The inspector is kept open because it writes attributes through this very method; closing it
    // would end the user's work in it after one change.
    if (!YJIEditableFrameBeginChange(YJIEditableFrameChangeTellsInputDelegate | YJIEditableFrameChangeKeepsInspector))
        return;
    // Widened to whole composed characters, so that an attribute boundary cannot fall inside one.
    // The selection needs no adjustment, since attributes do not move indexes.
    const NSRange span = wholeCharacters(range->range());
    setAttribute_value_inRange(textStorage(), name, value, span);
    _didChangeContent();
    endStorageBatch();
    if (UITextInputDelegate* input = inputDelegate())
        input->textDidChange(this);
    announceContentsChanged();
    setNeedsDisplay();
}

// MARK: Indexes and ranges

NSUInteger YJIEditableFrame::clippedIndex(const YJEFTextPosition* position) {
    return std::min<NSUInteger>(position->index(), length());
}

// Works for ranges partly or wholly past the end: in ten characters, {8,5} becomes {8,2} and
// {12,3} becomes {10,0}.
NSRange YJIEditableFrame::clippedRange(NSRange range) {
    const NSUInteger end = std::min<NSUInteger>(NSMaxRange(range), length());
    const NSUInteger start = std::min(range.location, end);
    return NSMakeRange(start, end - start);
}

NSRange YJIEditableFrame::wholeCharacters(NSRange range) {
    // Clipped first, so that the boundary search is given only offsets that exist in the text. A
    // range over one half of a surrogate pair grows to cover both.
    const NSRange clipped = clippedRange(range);
    const vorn_uikit::TextSpan span = vorn_uikit::wholeCharacters(textStorage()->characters(), clipped.location,
                                                                  NSMaxRange(clipped));
    return NSMakeRange(span.start, span.end - span.start);
}

Ref<YJEFTextPosition> YJIEditableFrame::newPosition(NSUInteger index, int32_t affinity) const {
    Ref<YJEFTextPosition> position = YJEFTextPosition::initWithIndex(uint32_t(index));
    position->setGeneration(_generation);
    position->setAffinity(affinity);
    return position;
}

Ref<YJEFTextRange> YJIEditableFrame::newRange(NSRange range) const {
    return YJEFTextRange::initWithRange_generation(range, _generation);
}

// Marked text is replaced first, then the selection, and with neither the text goes in at the end.
// Callers must ask before unmarkText, which forgets the marked range.
NSRange YJIEditableFrame::_rangeToReplace() {
    if (markedRange().length)
        return markedRange();
    if (_selection)
        return _selection->range();
    return NSMakeRange(length(), 0);
}

// A selection past the end is shortened: when ten characters become six, {4,5} becomes {4,2}. A
// marked range past the end is dropped whole. Neither tells the delegates.
void YJIEditableFrame::clipSelectionToText() {
    if (_selection && _selection->end()->index() > length())
        _selection = newRange(clippedRange(_selection->range()));
    if (markedRange().length && NSMaxRange(markedRange()) > length())
        setMarkedRange(NSRange{NotFound, 0});
}

// MARK: Changes

bool YJIEditableFrame::YJIEditableFrameBeginChange(unsigned options) {
    const uint32_t generation = _generation;
    if (!(options & YJIEditableFrameChangeKeepsInspector) && textInspectorIsVisible())
        _textInspector->dismissAnimated(false);
    if (options & YJIEditableFrameChangeTellsInputDelegate) {
        if (UITextInputDelegate* input = inputDelegate()) {
            input->textWillChange(this);
            // The input delegate edited the text while being told, so indexes the caller worked
            // out earlier may no longer fit. The change is given up, and textDidChange is still
            // sent to pair with textWillChange.
            if (_generation != generation) {
                input->textDidChange(this);
                return false;
            }
        }
    }
    _immutableContent = nullptr;
    _changingStorage = true;
    if (!(options & YJIEditableFrameChangeWithoutStorageBatch))
        textStorage()->beginEditing();
    return true;
}

// Must run after the characters change and before new ranges are made, so that those carry the
// raised generation. Called inside an open batch, it makes its attribute repairs part of the same
// storage report as the edit.
void YJIEditableFrame::_didChangeContent() {
    _immutableContent = nullptr;
    ++_generation;
    _flags.textNeedsUpdate = true;
    WJTextStorage_* storage = textStorage();
    YJITextLayoutFixupParagraphStyles(storage);
    if (!_defaultFont && !_textColor && !_defaultParagraphStyle)
        return;
    CGColorRef color = _textColor ? _textColor->CGColor() : nullptr;
    // Goes run by run; setting attributes leaves the length alone, so the run's end stays valid as
    // the next start. With a font on {0,4} and none on {4,6}, the first run is passed over, the
    // second gets the default, and the loop ends at 10.
    for (NSUInteger at = 0; at < storage->length();) {
        NSRange run{};
        NSDictionary* attributes = storage->attributesAtIndex_effectiveRange(at, &run);
        Ref<NSMutableDictionary> filled = NSMutableDictionary::dictionaryWithDictionary(attributes);
        bool changed = false;
        const auto fill = [&](NSObject* value, NSString* key) {
            // Only missing keys are filled, so an attribute the text already has is not overridden
            // by a default.
            if (value && !attributes->objectForKey(key)) {
                filled->setObject_forKey(value, key);
                changed = true;
            }
        };
        fill(_defaultFont.get(), kCTFontAttributeName);
        fill(color, kCTForegroundColorAttributeName);
        fill(_defaultParagraphStyle.get(), kCTParagraphStyleAttributeName);
        if (changed)
            storage->setAttributes_range(filled.get(), run);
        at = NSMaxRange(run);
    }
}

void YJIEditableFrame::endStorageBatch() {
    // The storage reports the batch as it closes, so _changingStorage may be cleared only
    // afterwards; the other way round, the view would take its own edit for an outside one.
    textStorage()->endEditing();
    _changingStorage = false;
}

void YJIEditableFrame::announceContentsChanged() {
    if (_delegate && _flags.delegateRespondsToContentsChanged)
        _delegate->textViewContentsChanged(this);
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIEditableFrameTextDidChangeNotification, this);
}

// The caret is placed after the generation has risen and before the announcement, so listeners
// already find it at its new index. It moves silently: they hear of a content change, not of a
// selection change.
void YJIEditableFrame::finishEdit(NSUInteger caret) {
    _didChangeContent();
    endStorageBatch();
    _setSelectionToIndex(caret);
    announceContentsChanged();
    setNeedsDisplay();
}

void YJIEditableFrame::selectCaretAtEndWithNotification() {
    _setSelectedTextRange_notifyDelegate(newRange(NSMakeRange(length(), 0)).get(), true);
}

void YJIEditableFrame::replaceCharacters(NSRange range, NSAttributedString* text) {
    textStorage()->replaceCharactersInRange_withAttributedString(range, text);
}

void YJIEditableFrame::insertText(NSString* text) {
    // With a return key of another kind than the default, Return finishes editing instead of
    // adding a line. The zero delay puts this off to a later turn of the run loop, when the
    // keyboard's call has returned.
    if (returnKeyType() != UIReturnKeyDefault && text && text->isEqualToString(NS("\n"))) {
        performSelector_withObject_afterDelay(
            this, Selector("endEditing", [](NSObject* target, NSObject*) { cast<YJIEditableFrame>(target)->endEditing(); }),
            nullptr, 0);
        return;
    }
    // Asked before anything is altered, so a refusal leaves text, marked range and caret as they
    // were.
    if (_delegate && _flags.delegateRespondsToShouldInsertText && !_delegate->textView_shouldInsertText(this, text))
        return;
    _setSolidCaret(0);
    if (!text)
        return;
    // Read before unmarkText; afterwards the marked range is gone and the selection would be
    // replaced instead, leaving the marked text in place.
    const NSRange range = _rangeToReplace();
    if (NSMaxRange(range) > length())
        return;
    unmarkText();
    YJIEditableFrameBeginChange(0);
    // Taken before the replacement, while the neighbouring character and the set typing attributes
    // are still there; finishEdit clears the latter when it moves the caret.
    Ref<NSDictionary> attributes = typingAttributes();
    replaceCharacters(range, make<NSAttributedString>(text, attributes.get()).get());
    // The caret lands behind the new text: replacing {3,2} by three characters puts it at 6.
    finishEdit(range.location + text->length());
}

// Removes the marked text or the selection, or else the one character before the caret. Without
// marked text or a selection it does nothing.
void YJIEditableFrame::deleteBackward() {
    _setSolidCaret(0);
    NSRange range;
    if (markedRange().length)
        range = markedRange();
    else if (_selection)
        range = _selection->range();
    else
        return;
    if (NSMaxRange(range) > length())
        return;
    if (range.length == 0) {
        // The delegate is consulted only for a bare caret, and also at index 0, where there is
        // nothing to delete; deleting a selection does not ask it.
        if (_delegate && _flags.delegateRespondsToShouldDeleteBackwardsFromIndex &&
            !_delegate->textView_shouldDeleteBackwardsFromIndex(this, range.location))
            return;
        if (range.location == 0)
            return;
    }
    unmarkText();
    YJIEditableFrameBeginChange(0);
    NSRange removed;
    if (range.length) {
        removed = wholeCharacters(range);
    } else {
        // Steps back by a whole composed character, not one UTF-16 unit: with the caret at 5 and
        // the previous boundary at 3, {3,2} is removed and the caret goes to 3.
        const size_t start = vorn_uikit::previousBoundary(textStorage()->characters(), range.location);
        removed = NSMakeRange(start, range.location - start);
    }
    textStorage()->deleteCharactersInRange(removed);
    finishEdit(removed.location);
}

void YJIEditableFrame::replaceRange_withText(UITextRange* range, NSString* text) {
    auto* textRange = cast<YJEFTextRange>(range);
    if (!textRange || textRange->end()->index() < textRange->start()->index())
        return;
    _setSolidCaret(0);
    unmarkText();
    YJIEditableFrameBeginChange(0);
    const NSRange clipped = clippedRange(textRange->range());
    // Replacement text takes the attributes of the first character it replaces, read before that
    // character goes. An empty range is an insertion and uses the typing attributes.
    Ref<NSDictionary> attributes = clipped.length ? Ref<NSDictionary>(attributesOfCharacterAt(clipped.location))
                                                  : typingAttributes();
    const NSRange replaced = clipped.length ? wholeCharacters(clipped) : clipped;
    Ref<NSString> characters = text ? text : NS("");
    replaceCharacters(replaced, make<NSAttributedString>(characters.get(), attributes.get()).get());
    finishEdit(replaced.location + characters->length());
}

bool YJIEditableFrame::replaceCharactersFromInput(NSRange range, NSString* text) {
    replaceRange_withText(newRange(range).get(), text);
    return true;
}

Ref<UITextRange> YJIEditableFrame::markedTextRange() const {
    if (markedRange().length == 0)
        return nullptr;
    return newRange(markedRange());
}

// Each call replaces the marked text of the one before. With {4,2} marked, the new text "nih"
// replaces it and {4,3} becomes marked. Empty text leaves a marked length of 0, which
// markedTextRange reports as none.
void YJIEditableFrame::setMarkedText_selectedRange(NSString* text, NSRange selectedRange) {
    if (!CGRectIsNull(_markedTextDirtyRect)) {
        setNeedsDisplayInRect(_markedTextDirtyRect);
        _markedTextDirtyRect = CGRectNull;
    }
    const NSRange range = clippedRange(_rangeToReplace());
    _setSolidCaret(0);
    YJIEditableFrameBeginChange(0);
    Ref<NSString> characters = text ? text : NS("");
    // Plain characters: they take what the storage gives text put in that place.
    textStorage()->replaceCharactersInRange_withString(range, characters.get());
    const NSUInteger m = characters->length();
    _didChangeContent();
    endStorageBatch();
    willChangeValueForKey(NS("markedTextRange"));
    // Tested without adding location and length, which could wrap around.
    const bool withinNewText = selectedRange.location <= m && selectedRange.length <= m - selectedRange.location;
    // The incoming range counts from the start of the new text: for text at 4 of length 3, {1,2}
    // selects {5,2}. A range that does not fit, such as one located at NSNotFound, gives a caret
    // behind the text, at 7.
    if (withinNewText)
        _selection = newRange(NSMakeRange(range.location + selectedRange.location, selectedRange.length));
    else
        _selection = newRange(NSMakeRange(range.location + m, 0));
    _typingAttributes = nullptr;
    setMarkedRange(NSMakeRange(range.location, m));
    didChangeValueForKey(NS("markedTextRange"));
    announceContentsChanged();
    setNeedsDisplay();
}

// The characters stay in the text; only their marking ends. Observers of markedTextRange are told
// only if something was marked.
void YJIEditableFrame::unmarkText() {
    if (markedRange().length == 0) {
        setMarkedRange(NSRange{NotFound, 0});
        return;
    }
    if (!CGRectIsNull(_markedTextDirtyRect))
        setNeedsDisplayInRect(_markedTextDirtyRect);
    willChangeValueForKey(NS("markedTextRange"));
    setMarkedRange(NSRange{NotFound, 0});
    didChangeValueForKey(NS("markedTextRange"));
}

// Inserts behind the selection rather than replacing it, and keeps the attributes the text brings
// along. The input delegate's calls are nested, with the selection pair inside the text pair.
void YJIEditableFrame::insertAfterSelection(NSAttributedString* text) {
    UITextInputDelegate* input = inputDelegate();
    if (input) {
        input->textWillChange(this);
        input->selectionWillChange(this);
    }
    YJIEditableFrameBeginChange(0);
    const NSUInteger at = _selection ? std::min<NSUInteger>(_selection->end()->index(), length()) : length();
    Ref<NSAttributedString> inserted = text ? Ref<NSAttributedString>(text) : make<NSAttributedString>(NS(""));
    replaceCharacters(NSMakeRange(at, 0), inserted.get());
    finishEdit(at + inserted->length());
    if (input) {
        input->selectionDidChange(this);
        input->textDidChange(this);
    }
}

void YJIEditableFrame::textStorageDidProcessEditing(NSNotification*) {
    if (_changingStorage)
        return;
    if (!_immutableContent) {
        // Changed from outside before the next layout: positions made before it must not be
        // taken for current ones, and the selection must stay within the text.
        ++_generation;
        _flags.textNeedsUpdate = true;
        clipSelectionToText();
        return;
    }
    // Read before _didChangeContent, whose own attribute repairs could alter the mask. If only
    // attributes changed, the inspector may stay open.
    const bool attributesOnly = textStorage()->editedMask() == WJTextStorageEditedAttributes;
    unsigned options = YJIEditableFrameChangeWithoutStorageBatch;
    if (attributesOnly)
        options |= YJIEditableFrameChangeKeepsInspector;
    // The storage has already processed its batch, so none is opened. The call still sets
    // _changingStorage, which keeps reports caused by the repairs in _didChangeContent from
    // entering this method again.
    YJIEditableFrameBeginChange(options);
    _didChangeContent();
    _changingStorage = false;
    clipSelectionToText();
    announceContentsChanged();
    setNeedsLayout();
    setNeedsDisplay();
}

// The delegate is not owned. The answers stored in the flags are read once here, so a delegate
// that changes them later must be set again to take effect.
void YJIEditableFrame::setDelegate(YJIEditableFrameDelegate* delegate) {
    _delegate = delegate;
    _flags.delegateRespondsToShouldInsertText = delegate && delegate->answersShouldInsertText();
    _flags.delegateRespondsToShouldDeleteBackwardsFromIndex = delegate && delegate->answersShouldDeleteBackwardsFromIndex();
    _flags.delegateRespondsToContentsChanged = delegate && delegate->answersContentsChanged();
    _flags.delegateRespondsToLayoutChanged = delegate && delegate->answersLayoutChanged();
    _flags.delegateRespondsToSelectionChanged = delegate && delegate->answersSelectionChanged();
    _editMenuController->setDelegate(delegate);
}

// MARK: Editing state

void YJIEditableFrame::didMoveToWindow() {
    YJIScalingView::didMoveToWindow();
    if (!window())
        return;
    if (!_insertionPointSelectionColor)
        setSelectionColor(UIColor::colorWithHue_saturation_brightness_alpha(7.0 / 12, 1.0, 0.9, 0.75).get());
    if (!_focusRecognizer) {
        _focusRecognizer = Ref<UIGestureRecognizer>(make<UITapGestureRecognizer>(this, "_idleTap").get());
        // This tap starts editing, so it is enabled only while the view is not editing.
        _focusRecognizer->setEnabled(!_flags.isEditing);
        addGestureRecognizer(_focusRecognizer.get());
    }
    // Gives a view that has had no text so far an empty storage and a caret at 0.
    if (!_content)
        setAttributedText(nullptr);
    if (_flags.loadingFromArchive)
        _isRegisteredForScrollNotifications = YJIRegisterForAncestorScrollNotifications(this);
    _flags.loadingFromArchive = false;
}

bool YJIEditableFrame::becomeFirstResponder() {
    if (!YJIScalingView::becomeFirstResponder()) {
        _flags.isEditing = false;
        return false;
    }
    enableEditingRecognizers(true);
    _flags.isEditing = true;
    setNeedsLayout();
    if (_selection)
        setNeedsDisplay();
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIEditableFrameTextDidBeginEditingNotification,
                                                                       this);
    return true;
}

bool YJIEditableFrame::resignFirstResponder() {
    if (!isFirstResponder())
        return true;
    // The inspector works on the selection: the frame lets the keyboard go but goes on editing.
    if (textInspectorIsVisible())
        return YJIScalingView::resignFirstResponder();
    // The delegate can refuse only on this path; endEditing called directly neither asks this
    // question nor posts the end notification.
    if (_delegate && _delegate->answersShouldEndEditing() && !_delegate->textViewShouldEndEditing(this))
        return false;
    endEditing();
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIEditableFrameTextDidEndEditingNotification,
                                                                       this);
    return true;
}

bool YJIEditableFrame::endEditing() {
    if (!_flags.isEditing)
        return true;
    // Goes to the superclass, because this class's own resignFirstResponder calls endEditing and
    // would ask the delegate again. If it refuses, the editing state is left untouched.
    if (isFirstResponder() && !YJIScalingView::resignFirstResponder())
        return false;
    if (_delegate)
        _delegate->textViewWillEndEditing(this);
    _flags.isEditing = false;
    if (textInspectorIsVisible()) {
        // Let go of the inspector before closing it, or its dismissal would make the frame take
        // up editing again.
        Ref<YJIEditableFrameTextInspector> inspector = std::move(_textInspector);
        inspector->forgetFrame();
        inspector->dismissAnimated(true);
    }
    enableEditingRecognizers(false);
    removeThumbsAndLoupe();
    setNeedsLayout();
    if (_selection)
        setNeedsDisplay();
    if (_delegate)
        _delegate->textViewDidEndEditing(this);
    return true;
}

// MARK: Selection

void YJIEditableFrame::_setSelectedTextRange_notifyDelegate(YJEFTextRange* range, bool notify) {
    if (!CGRectIsNull(_selectionDirtyRect) && !CGRectIsEmpty(_selectionDirtyRect)) {
        setNeedsDisplayInRect(_selectionDirtyRect);
        _selectionDirtyRect = CGRectNull;
    }
    // The view draws a range or a solid caret itself, so that area needs repainting. An empty
    // range with a blinking caret needs none.
    if (range && (!range->isEmpty() || _flags.solidCaret))
        _setNeedsDisplayForRange(range);
    UITextInputDelegate* input = notify ? inputDelegate() : nullptr;
    if (input)
        input->selectionWillChange(this);
    _selection = range;
    // Typing attributes hold for one caret position; once the selection is set again, they are
    // derived anew from the text around it.
    _typingAttributes = nullptr;
    if (input)
        input->selectionDidChange(this);
    if (notify && _delegate && _flags.delegateRespondsToSelectionChanged)
        _delegate->textViewSelectionChanged(this);
    setNeedsLayout();
}

void YJIEditableFrame::_setSelectionToIndex(NSUInteger index) {
    _setSelectedTextRange_notifyDelegate(newRange(NSMakeRange(index, 0)).get(), false);
}

NSString* YJIEditableFrame::textInputText() const {
    // Kept until the next call, so that the caller may read it.
    _textInputString = _content ? _content->string() : nullptr;
    return _textInputString.get();
}

// Without a selection this reads the same as a caret at the start of the text.
NSRange YJIEditableFrame::selectedRange() const { return _selection ? _selection->range() : NSMakeRange(0, 0); }

void YJIEditableFrame::setSelectedRange(NSRange range) {
    _setSolidCaret(0);
    _setSelectedTextRange_notifyDelegate(newRange(wholeCharacters(range)).get(), true);
}

// Counts the holds on a solid caret: +1 when a drag or press begins, -1 when it ends, and 0 for a
// momentary event such as typing. Holds must balance, since the count is unsigned and a surplus -1
// at 0 wraps to 65535, which keeps the caret solid.
void YJIEditableFrame::_setSolidCaret(int delta) {
    _caretSolidity = uint16_t(_caretSolidity + delta);
    if (_caretSolidity == 0) {
        Ref<NSDate> fireDate = NSDate::dateWithTimeIntervalSinceNow(0.75);
        if (_solidityTimer && _solidityTimer->isValid()) {
            // The running timer is only ever put off, so steady typing keeps the caret solid until
            // 0.75 seconds after the last event.
            if (_solidityTimer->fireDate()->timeIntervalSinceNow() < fireDate->timeIntervalSinceNow())
                _solidityTimer->setFireDate(fireDate.get());
        } else {
            _solidityTimer = NSTimer::timerWithTimeInterval_repeats_block(
                0.75, false, [this](NSTimer* timer) { _inactiveCaret(timer); });
            // The common modes let the timer fire during scroll tracking as well, when the default
            // mode is not running.
            NSRunLoop::currentRunLoop()->addTimer_forMode(_solidityTimer.get(), NSRunLoopCommonModes);
        }
    }
    // Solid from the start of a drag or press too, not only once its count falls back.
    if (!_flags.solidCaret) {
        _flags.solidCaret = true;
        _setNeedsDisplayForRange(_selection.get());
        setNeedsLayout();
    }
}

void YJIEditableFrame::_inactiveCaret(NSTimer* timer) {
    // A timer that has since been replaced has no say over the caret.
    if (timer != _solidityTimer.get())
        return;
    _solidityTimer = nullptr;
    // A drag or press still holds the caret solid. As the timer has been let go, the call that
    // brings the count back to 0 starts a new one.
    if (_caretSolidity != 0)
        return;
    _flags.solidCaret = false;
    // Repaints the area where the solid caret was drawn; the layout asked for next lets the caret
    // overlay be placed again.
    if (!CGRectIsNull(_selectionDirtyRect))
        setNeedsDisplayInRect(_selectionDirtyRect);
    setNeedsLayout();
}
