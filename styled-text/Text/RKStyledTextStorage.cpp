// The styled storage's contents, primitives, observers, named style stubs and teardown.
#include "styled-text/Text/RKStyledTextStorage.h"

#include <algorithm>
#include <atomic>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/UIFont.h"
#include "styled-text/Style/RKNamedStyle.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/RKTextSelectionStyle.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJTextAttributeNames.h"

// Keeps styled text in a mutable attributed string and reports changes to it through the
// superclass's editing calls. The primitives change the contents, then report the edit with its
// old range and the change in length. On the way in, attributes that name inherited styles raise a
// flag, and that flag decides whether a processed edit must walk the text to rebuild the named
// style stubs. Processing runs the superclass first, then the observers, then the rebuild. The
// storage listens to its base style and its stubs, and teardown unhooks those listeners and the
// undo actions before telling the observers.
VORN_DEFINE_CLASS(RKStyledTextStorage, WJTextStorage_)

namespace {

// An empty array counts as naming none, and so do a null dictionary and a value that is not an
// array.
bool namesInheritedStyles(NSDictionary* attributes) {
    auto* inherited = cast<NSArray>(attributes ? attributes->objectForKey(RKInheritedStyles) : nullptr);
    return inherited && inherited->count() > 0;
}

}  // namespace

// A null dictionary falls through both lookups to the system font.
Ref<WJFontDescriptor> RKCreateDesiredFontDescriptor(NSDictionary* attributes) {
    if (auto* descriptor = cast<WJFontDescriptor>(attributes ? attributes->objectForKey(WJFontDescriptorAttributeName)
                                                             : nullptr))
        return descriptor;
    if (auto* font = cast<CTFont>(attributes ? attributes->objectForKey(kCTFontAttributeName) : nullptr))
        return WJFontDescriptor::initWithFont(font);
    // The exchange returns the old value, so just one caller per process sees false and reports,
    // even with several threads. Relaxed order is enough because the flag guards no other data.
    static std::atomic<bool> noted{false};
    if (!noted.exchange(true, std::memory_order_relaxed))
        KZFinishPortingLaterReport("KZFinishPortingLater at " __FILE__ ":" KZ_STRINGIFY(__LINE__),
                                   "RKCreateDesiredFontDescriptor", "Better way to find the user font?");
    Ref<UIFont> system = UIFont::systemFontOfSize(UIFont::systemFontSize());
    return WJFontDescriptor::initWithFont(CTFontCreateWithName(system->fontName(), system->pointSize(), nullptr));
}

RKStyledTextStorage::RKStyledTextStorage(Construction, RKStyle* baseStyle, Ref<NSMutableAttributedString> contents)
    : _baseStyle(baseStyle), _contents(std::move(contents)) {
    // Paired with removeListener in the destructor. The base style must not be null, since it is
    // used here and throughout without a check.
    _baseStyle->addListener(this);
}

Ref<RKStyledTextStorage> RKStyledTextStorage::initWithString_baseStyle(NSString* string, RKStyle* baseStyle) {
    Ref<NSDictionary> attributes = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(baseStyle);
    auto contents = make<NSMutableAttributedString>(string ? string : NS(""), attributes);
    auto storage = make<RKStyledTextStorage>(Construction{}, baseStyle, contents);
    // The contents were filled before the storage existed, bypassing the primitives that note
    // incoming attributes, so the flag has to be raised by hand.
    storage->noteIncomingAttributes(attributes);
    if (storage->length() > 0)
        storage->edited_range_changeInLength(WJTextStorageEditedAttributes, NSMakeRange(0, storage->length()), 0);
    return storage;
}

Ref<RKStyledTextStorage> RKStyledTextStorage::initWithAttributedString_baseStyle(NSAttributedString* string,
                                                                                 RKStyle* baseStyle) {
    // Works on a copy, so that stripping keys on the next step leaves the caller's string as it
    // was.
    auto contents = make<NSMutableAttributedString>(string ? string : make<NSAttributedString>().get());
    RKRemoveStyleTextAttributes(contents);
    auto storage = make<RKStyledTextStorage>(Construction{}, baseStyle, contents);
    // Noted after the stripping, so the flag reflects what the storage really holds. It must come
    // before the rebuild, which returns early while the flag is false.
    storage->noteIncomingText(contents);
    storage->_setupNamedStyleRanges();
    if (storage->length() > 0)
        storage->edited_range_changeInLength(WJTextStorageEditedAttributes, NSMakeRange(0, storage->length()), 0);
    return storage;
}

// The text is copied but the base style object is shared, so a change to it reaches both storages.
// The flag is worked out afresh from the copied runs, and the new storage makes stubs of its own.
Ref<RKStyledTextStorage> RKStyledTextStorage::initWithStyledTextStorage(RKStyledTextStorage* other) {
    auto storage = make<RKStyledTextStorage>(Construction{}, other->_baseStyle,
                                             make<NSMutableAttributedString>(other->_contents.get()));
    storage->noteIncomingText(storage->_contents);
    storage->_setupNamedStyleRanges();
    if (storage->length() > 0)
        storage->edited_range_changeInLength(WJTextStorageEditedAttributes, NSMakeRange(0, storage->length()), 0);
    return storage;
}

// Undo actions go first, since an action left behind would target a destroyed storage. An
// invalidated context is not asked for its undo manager.
RKStyledTextStorage::~RKStyledTextStorage() {
    RKStyleContext* context = _baseStyle->context();
    if (context && !context->isInvalidated()) {
        if (NSUndoManager* undoManager = context->undoManager())
            undoManager->removeAllActionsWithTarget(this);
    }
    // Attachment edits may have registered with a different undo manager, which the step above
    // does not reach.
    if (_attachmentUndoManager)
        _attachmentUndoManager->removeAllActionsWithTarget(this);
    _contents = nullptr;
    // Must precede clearing the reference, which is needed to make the call.
    _baseStyle->removeListener(this);
    _baseStyle = nullptr;
    releaseNamedStyleStubs();
    // Moving the list out leaves the member null during the callbacks: a removal from there would
    // raise as not added, and an addition would start a list that nobody notifies. The contents
    // and base style are already released, so an observer can use the pointer only to identify the
    // storage.
    if (std::unique_ptr<std::vector<ObserverEntry>> observers = std::move(_didProcessEditingObservers)) {
        for (const ObserverEntry& entry : *observers)
            entry.observer->styledTextStorageDestroyed(this);
    }
}

Ref<NSString> RKStyledTextStorage::string() const { return _contents->string(); }

std::u16string_view RKStyledTextStorage::characters() const { return _contents->characters(); }

NSUInteger RKStyledTextStorage::length() const { return _contents->length(); }

NSDictionary* RKStyledTextStorage::attributesAtIndex_effectiveRange(NSUInteger index, NSRange* effectiveRange) const {
    // In a text of 5 characters, index 4 is the last with attributes and 5 gives null; an empty
    // text gives null even for 0.
    if (index >= _contents->length()) {
        if (effectiveRange)
            *effectiveRange = NSMakeRange(static_cast<NSUInteger>(NSNotFound), 0);
        return nullptr;
    }
    return _contents->attributesAtIndex_effectiveRange(index, effectiveRange);
}

void RKStyledTextStorage::replaceCharactersInRange_withString(NSRange range, NSString* string) {
    // Has to be read before the replacement, which may make the text non-empty.
    const bool wasEmpty = _contents->length() == 0;
    _contents->replaceCharactersInRange_withString(range, string);
    const NSUInteger inserted = string ? string->length() : 0;
    // With no characters before the edit there are no neighbouring attributes to take over. Typing
    // 3 characters into an empty text sets the base style's attributes on {0, 3}; an empty
    // insertion skips this.
    if (wasEmpty && _contents->length() > 0) {
        Ref<NSDictionary> attributes = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(_baseStyle);
        noteIncomingAttributes(attributes);
        _contents->setAttributes_range(attributes, NSMakeRange(range.location, inserted));
    }
    // The range is the one from before the edit. Both lengths are made signed before subtracting,
    // as a shrinking edit would otherwise wrap: replacing 4 characters by 1 gives -3.
    edited_range_changeInLength(WJTextStorageEditedCharacters, range, NSInteger(inserted) - NSInteger(range.length));
}

void RKStyledTextStorage::replaceCharactersInRange_withAttributedString(NSRange range, NSAttributedString* string) {
    const NSUInteger inserted = string ? string->length() : 0;
    // A null or empty string is a plain deletion, so the calls below can rely on a string with
    // characters.
    if (inserted == 0) {
        _contents->deleteCharactersInRange(range);
    } else {
        noteIncomingText(string);
        _contents->replaceCharactersInRange_withAttributedString(range, string);
    }
    edited_range_changeInLength(WJTextStorageEditedAttributes | WJTextStorageEditedCharacters, range,
                                NSInteger(inserted) - NSInteger(range.length));
}

void RKStyledTextStorage::setAttributes_range(NSDictionary* attributes, NSRange range) {
    // Noted before the edit is reported, so that a rebuild set off by the report already sees the
    // flag.
    noteIncomingAttributes(attributes);
    _contents->setAttributes_range(attributes, range);
    edited_range_changeInLength(WJTextStorageEditedAttributes, range, 0);
}

// The superclass's bracket opens first and closes last in endEditing, so the contents have
// finished their own batch when the superclass ends its one.
void RKStyledTextStorage::beginEditing() {
    WJTextStorage_::beginEditing();
    _contents->beginEditing();
}

void RKStyledTextStorage::endEditing() {
    _contents->endEditing();
    WJTextStorage_::endEditing();
}

void RKStyledTextStorage::processEditing() {
    WJTextStorage_::processEditing();
    if (_didProcessEditingObservers) {
        // A lone observer is called without copying the list. It may remove itself meanwhile,
        // because the entry is not read again after the call.
        if (_didProcessEditingObservers->size() == 1) {
            _didProcessEditingObservers->front().observer->styledTextStorageDidProcessEditing(this);
        } else {
            // Observers may come and go while they hear of the edit.
            std::vector<ObserverEntry> snapshot = *_didProcessEditingObservers;
            // An observer removed during this round is still called from the copy, so it must live
            // until the round ends; one added now first hears of the next edit.
            for (const ObserverEntry& entry : snapshot)
                entry.observer->styledTextStorageDidProcessEditing(this);
        }
    }
    // Comes last, so observers still see the stubs from before this edit. Without it the stubs'
    // ranges would describe the old text.
    _setupNamedStyleRanges();
}

// Makes each run's font the one its descriptor gives. Rewriting attributes leaves the length
// alone, so stepping to the end of the run stays valid while the text is being changed.
void RKStyledTextStorage::fixFontAttributeInRange(NSRange range) {
    bool editing = false;
    NSRange run{0, 0};
    for (NSUInteger index = range.location; index < NSMaxRange(range) && index < length(); index = NSMaxRange(run)) {
        NSDictionary* attributes = _contents->attributesAtIndex_longestEffectiveRange_inRange(index, &run, range);
        auto* descriptor = cast<WJFontDescriptor>(attributes->objectForKey(WJFontDescriptorAttributeName));
        CTFont* font = descriptor ? descriptor->font() : nullptr;
        // Compares by identity: a run already holding the descriptor's own font object is skipped
        // and causes no edit.
        if (!font || font == attributes->objectForKey(kCTFontAttributeName))
            continue;
        // The batch opens at the first run that needs fixing, so a range with nothing to fix
        // begins no edit here.
        if (!editing) {
            beginEditing();
            editing = true;
        }
        Ref<NSMutableDictionary> fixed = NSMutableDictionary::dictionaryWithDictionary(attributes);
        fixed->setObject_forKey(font, kCTFontAttributeName);
        setAttributes_range(fixed, run);
    }
    if (editing)
        endEditing();
    // Runs after the batch is closed, so the superclass works on the descriptors' fonts.
    WJTextStorage_::fixFontAttributeInRange(range);
}

// Takes the attachment attribute off characters other than U+FFFC, the object replacement
// character. For a run {2, 3} holding "a", U+FFFC, "b", characters 2 and 4 lose it and 3 keeps it.
void RKStyledTextStorage::fixAttachmentAttributeInRange(NSRange range) {
    bool editing = false;
    NSRange run{0, 0};
    for (NSUInteger index = range.location; index < NSMaxRange(range) && index < length(); index = NSMaxRange(run)) {
        NSDictionary* attributes = _contents->attributesAtIndex_longestEffectiveRange_inRange(index, &run, range);
        if (!attributes->objectForKey(WJAttachmentAttributeName))
            continue;
        // One stripped copy serves the whole run, since its characters share their attributes; the
        // other keys are kept.
        Ref<NSMutableDictionary> without = NSMutableDictionary::dictionaryWithDictionary(attributes);
        without->removeObjectForKey(WJAttachmentAttributeName);
        for (NSUInteger character = run.location; character < NSMaxRange(run); ++character) {
            if (characters()[character] == u'\uFFFC')
                continue;
            if (!editing) {
                beginEditing();
                editing = true;
            }
            setAttributes_range(without, NSMakeRange(character, 1));
        }
    }
    if (editing)
        endEditing();
}

NSUndoManager* RKStyledTextStorage::undoManager() {
    RKStyleContext* context = _baseStyle->context();
    return context ? context->undoManager() : nullptr;
}

// Named styles used by the text are asked through their stubs, so the answer is as current as the
// last rebuild.
bool RKStyledTextStorage::isInfluencedByAnyOfStyles(NSSet* styles) {
    if (_baseStyle->isInfluencedByAnyOfStyles(styles))
        return true;
    for (const Ref<RKTextSelectionStyle>& stub : _namedStyleNotificationStubs) {
        if (stub->isInfluencedByAnyOfStyles(styles))
            return true;
    }
    return false;
}

void RKStyledTextStorage::addProcessEditingObserver(NSObject* object) {
    // Casts across to an unrelated base class, which needs the runtime check. A null object gives
    // null too and raises the same exception.
    auto* observer = dynamic_cast<RKStyledTextStorageProcessEditingObserver*>(object);
    if (!observer)
        RKStyleRaise(NSInvalidArgumentException,
                     NS("Attempted to add an observer that doesn't conform to RKStyledTextStorageProcessEditingObserver."));
    // The list is created on demand; while the pointer is null, processEditing skips the observers
    // altogether.
    if (!_didProcessEditingObservers) {
        _didProcessEditingObservers = std::make_unique<std::vector<ObserverEntry>>();
        _didProcessEditingObservers->push_back({object, observer});
        return;
    }
    // Finds the first entry whose address is not lower, the only place a duplicate could be. With
    // entries at 0x10 and 0x30, adding 0x20 lands on 0x30 and is inserted before it.
    auto place = std::lower_bound(_didProcessEditingObservers->begin(), _didProcessEditingObservers->end(), object,
                                  [](const ObserverEntry& entry, NSObject* wanted) { return entry.object < wanted; });
    if (place != _didProcessEditingObservers->end() && place->object == object)
        RKStyleRaise(NSInvalidArgumentException, NS("Attempted to add an observer twice."));
    _didProcessEditingObservers->insert(place, {object, observer});
}

void RKStyledTextStorage::removeProcessEditingObserver(NSObject* object) {
    if (!object)
        RKStyleRaise(NSInvalidArgumentException, NS("Attempted to remove a nil observer."));
    auto notAdded = [&] {
        RKStyleRaise(NSInvalidArgumentException,
                     NS("Attempted to remove an observer (%p) that hadn't been added to the text storage (%p)."),
                     static_cast<const void*>(object), static_cast<const void*>(this));
    };
    if (!_didProcessEditingObservers)
        notAdded();
    // Must use the same ordering as the insertion, or the binary search would miss entries that
    // are there.
    auto place = std::lower_bound(_didProcessEditingObservers->begin(), _didProcessEditingObservers->end(), object,
                                  [](const ObserverEntry& entry, NSObject* wanted) { return entry.object < wanted; });
    if (place == _didProcessEditingObservers->end() || place->object != object)
        notAdded();
    // The list stays allocated even when this empties it.
    _didProcessEditingObservers->erase(place);
}

// Can only raise the flag; lowering it is left to _setupNamedStyleRanges, which has seen the whole
// text. A new path that puts attributes into the contents must call this, or its named styles may
// get no stubs.
void RKStyledTextStorage::noteIncomingAttributes(NSDictionary* attributes) {
    _mayHoldInheritedStyles = _mayHoldInheritedStyles || namesInheritedStyles(attributes);
}

void RKStyledTextStorage::noteIncomingText(NSAttributedString* string) {
    NSRange run{0, 0};
    // Stops at the first run that names an inherited style, and does no work if the flag is
    // already up.
    for (NSUInteger index = 0; !_mayHoldInheritedStyles && index < string->length(); index = NSMaxRange(run))
        noteIncomingAttributes(string->attributesAtIndex_effectiveRange(index, &run));
}

void RKStyledTextStorage::releaseNamedStyleStubs() {
    // Moved to a local so the member is already empty while the stubs are being let go. A stub
    // held elsewhere can outlive this, so it must stop reporting to the storage.
    std::vector<Ref<RKTextSelectionStyle>> stubs = std::move(_namedStyleNotificationStubs);
    _namedStyleNotificationStubs.clear();
    for (const Ref<RKTextSelectionStyle>& stub : stubs)
        stub->removeListener(this);
}

// Groups runs by named style, then makes one stub per style. If {0, 4} inherits A and B and {4, 3}
// inherits A, B gets a stub over {0, 4}, and A one over {0, 4} and {4, 3}.
void RKStyledTextStorage::_setupNamedStyleRanges() {
    releaseNamedStyleStubs();
    if (!_mayHoldInheritedStyles)
        return;
    // The named styles in the order they were found, each with the runs that inherit it.
    std::vector<std::pair<RKNamedStyle*, std::vector<NSRange>>> found;
    NSRange run{0, 0};
    for (NSUInteger index = 0; index < _contents->length(); index = NSMaxRange(run)) {
        auto* inherited = cast<NSArray>(_contents->attributesAtIndex_effectiveRange(index, &run)->objectForKey(RKInheritedStyles));
        // Walks the array from last to first. The test happens before the decrement, so the
        // unsigned index ends cleanly: a count of 2 visits 1, then 0.
        for (NSUInteger i = inherited ? inherited->count() : 0; i-- > 0;) {
            auto* named = cast<RKNamedStyle>(inherited->objectAtIndex(i));
            // A linear search over a vector keeps the order of discovery, which a map keyed by
            // pointer would lose.
            auto entry = std::find_if(found.begin(), found.end(), [named](const auto& pair) { return pair.first == named; });
            if (entry == found.end())
                found.push_back({named, {run}});
            else
                entry->second.push_back(run);
        }
    }
    // Nothing names an inherited style any more: the next rebuilds can skip the walk.
    _mayHoldInheritedStyles = !found.empty();
    for (const auto& [named, ranges] : found) {
        auto stub = make<RKTextSelectionStyle>();
        stub->initWithContext_cascadeStyles(_baseStyle->context(), nullptr);
        stub->setTextStorage_selectedRanges_selectedRangeCount(this, ranges.data(), NSUIntegerFromSize(ranges.size()));
        stub->setInheritedStyles(NSArray::arrayWithObject(named));
        // Enabled after linking, so that setting up the stub records nothing to undo; the named
        // style's changes then reach the runs with undo.
        if (named->isUndoEnabled())
            stub->enableUndo();
        // Listening starts only after the stub is set up, so its own setup is not taken for a
        // style change that rewrites the text.
        stub->addListener(this);
        _namedStyleNotificationStubs.push_back(stub);
    }
}

// Includes the whole text, so the result grows with the storage.
Ref<NSString> RKStyledTextStorage::shortDescription() {
    return NSString::stringWithFormat(NS("<%@:%p %@>"), objectClass()->nameString(), static_cast<const void*>(this),
                                      string());
}
