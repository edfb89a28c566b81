/*
 * Keeps a context's named styles in order and carries them to and from XML. Insertion, removal and
 * move each record their inverse with the context's undo manager and announce the change under the
 * namedStyles key. The vector, the identifier registry and the styles' owner must change together,
 * so edits go through these methods rather than the vector. Writing puts inherited styles ahead of
 * their inheritors, which can differ from list order; the display-order attribute keeps the list
 * order, and reading sorts by it.
 */
#include "styled-text/Style/RKNamedStyleList.h"

#include <algorithm>
#include <climits>

#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Style/RKStyleStrings.h"

VORN_DEFINE_CLASS(RKNamedStyleList, TQObject)

namespace {

inline constexpr NSString* NamedStylesKey = NS("namedStyles");
inline constexpr NSString* WrittenNamedStylesKey = NS("com.tarvelworks.TarvelStyle.WrittenNamedStyles");

// An unsigned order read from an archive: digits only, held at the largest order rather than
// wrapping round to a small one.
uint32_t saturatedOrder(NSString* text) {
    uint64_t value = 0;
    for (char c : text->UTF8String()) {
        if (c < '0' || c > '9')
            break;
        // The value is at most UINT32_MAX before each step, so the multiplication fits in 64 bits.
        // "4294967296" is held at 4294967295, "12x" gives 12, and "-3" gives 0 because the sign
        // ends the scan.
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), UINT32_MAX);
    }
    return static_cast<uint32_t>(value);
}

// Raises NSRangeException for an index at or past the limit.
void requireIndexWithin(NSUInteger index, NSUInteger limit) {
    if (index >= limit)
        NSException::raise_format(NSRangeException, NS("Index %lu is not below %lu"), index, limit);
}

// The sum is formed in 64 bits before it is limited: 2 + 4294967295 gives 4294967295, where 32
// bits would wrap to 1.
uint32_t saturatedSum(uint64_t a, uint64_t b) { return static_cast<uint32_t>(std::min<uint64_t>(a + b, UINT32_MAX)); }

}  // namespace

RKNamedStyleList::RKNamedStyleList(RKStyleContext* context, NSObject* owner, NSString* containerKey,
                                   Class* namedStyleClass)
    : _context(context),
      _namedStyleClass(namedStyleClass && namedStyleClass->isSubclassOfClass(RKNamedStyle::classObject())
                           ? namedStyleClass
                           : RKNamedStyle::classObject()),
      _owner(owner),
      _containerKey(containerKey ? NSString::stringWithString(containerKey) : nullptr) {}

void RKNamedStyleList::invalidate() {
    // The recorded actions have this list as their target and must not run against it once it is
    // emptied.
    if (NSUndoManager* undo = _context->undoManager())
        undo->removeAllActionsWithTarget(this);
    // The styles move to a local vector, which keeps them alive through the loop while anything
    // that looks at the list already finds it empty. The clear makes that certain, as a moved-from
    // vector has no promised contents.
    std::vector<Ref<RKNamedStyle>> styles = std::move(_namedStyles);
    _namedStyles.clear();
    for (const Ref<RKNamedStyle>& style : styles) {
        // Registering null under an identifier withdraws the style, as removal does. Unlike
        // removal, nothing here is announced or undoable.
        if (style->identifier())
            _context->identifierRegistry()->registerIdentifier_forObject(style->identifier(), nullptr);
        style->setOwner_containerKey(nullptr, nullptr);
        style->invalidate();
    }
}

// Names need not be unique, so the first match in list order wins. A null name matches nothing.
RKNamedStyle* RKNamedStyleList::styleNamed(NSString* name) const {
    for (const Ref<RKNamedStyle>& style : _namedStyles) {
        if (name && style->name()->isEqualToString(name))
            return style.get();
    }
    return nullptr;
}

// Asks the context's registry rather than this list. An identifier that belongs to another kind of
// object gives null.
RKNamedStyle* RKNamedStyleList::styleWithUniqueIdentifier(NSString* identifier) const {
    TQXMLIdentifierRegistry* registry = _context->identifierRegistry();
    return identifier && registry ? cast<RKNamedStyle>(registry->objectForIdentifier(identifier)) : nullptr;
}

// With "Body" and "Body 1" taken, asking for "Body" with the pattern "Body %d" tries "Body 1" and
// returns "Body 2". A name that is free is returned as it is and the pattern goes unused.
Ref<NSString> RKNamedStyleList::copyAvailableName_pattern(NSString* name, NSString* pattern) const {
    Ref<NSString> base = name ? Ref<NSString>(name) : RKStyleLocalizedString(NS("New Style"));
    if (!styleNamed(base))
        return NSString::stringWithString(base);
    Ref<NSString> numbered = pattern ? Ref<NSString>(pattern) : RKStyleLocalizedString(NS("New Style %d"));
    // Among count + 1 numbered names one is free, unless the pattern ignores the number; then
    // the last one tried is the answer rather than an endless search.
    Ref<NSString> candidate;
    for (NSUInteger number = 1; number <= countOfNamedStyles() + 1; ++number) {
        // The pattern is used as a format with one 32-bit integer, which is why the number is
        // narrowed to suit %d.
        candidate = NSString::stringWithFormat(numbered, static_cast<int32_t>(number));
        if (!styleNamed(candidate))
            break;
    }
    return candidate;
}

// The name is used as given, without a search for a free one. When insert is false the index is
// ignored and the style is returned outside the list; insertInNamedStyles_atIndex can add it
// later.
Ref<RKNamedStyle> RKNamedStyleList::addNamedStyle_identifier_insert_atIndex(NSString* name, NSString* identifier,
                                                                        bool insert, NSUInteger index) {
    Ref<RKNamedStyle> style = cast<RKNamedStyle>(_namedStyleClass->createInstance().get());
    style->initWithContext_identifier_name(_context, identifier, name);
    style->enableUndo();
    if (insert)
        _insertStyle_atIndex_identifier(style, index, identifier);
    return style;
}

Ref<RKNamedStyle> RKNamedStyleList::addNamedStyle_pattern_identifier_insert_atIndex(NSString* name, NSString* pattern,
                                                                                NSString* identifier, bool insert,
                                                                                NSUInteger index) {
    Ref<NSString> available = copyAvailableName_pattern(name, pattern);
    return addNamedStyle_identifier_insert_atIndex(available, identifier, insert, index);
}

void RKNamedStyleList::registerUndo(const std::function<void(RKNamedStyleList*)>& action) {
    // The handler works on the target it is given instead of capturing the list, and having the
    // list as target is what lets invalidate drop these actions.
    if (NSUndoManager* undo = _context->undoManager())
        undo->registerUndoWithTarget_handler(this, [action](NSObject* target) { action(static_cast<RKNamedStyleList*>(target)); });
}

void RKNamedStyleList::_insertStyle_atIndex_identifier(RKNamedStyle* style, NSUInteger index, NSString* identifier) {
    // The limit is one past the count, so an index equal to the count appends. The check precedes
    // the undo registration, so a bad index leaves no trace.
    requireIndexWithin(index, countOfNamedStyles() + 1);
    // An index is enough here: undo runs backwards, so by then later edits have been taken back
    // and the style is at this place again.
    registerUndo([index](RKNamedStyleList* list) { list->removeFromNamedStylesAtIndex(index); });
    Ref<NSIndexSet> indexes = NSIndexSet::indexSetWithIndex(index);
    willChange_valuesAtIndexes_forKey(NSKeyValueChangeInsertion, indexes, NamedStylesKey);
    _namedStyles.insert(_namedStyles.begin() + static_cast<std::ptrdiff_t>(index), style);
    style->setOwner_containerKey(_owner, _containerKey);
    _context->identifierRegistry()->registerIdentifier_forObject(identifier, style);
    didChange_valuesAtIndexes_forKey(NSKeyValueChangeInsertion, indexes, NamedStylesKey);
    _precedenceChanged();
}

NSUInteger RKNamedStyleList::indexOfStyle(RKNamedStyle* style) const {
    auto found = std::find(_namedStyles.begin(), _namedStyles.end(), style);
    return found == _namedStyles.end() ? NSNotFound : static_cast<NSUInteger>(found - _namedStyles.begin());
}

RKNamedStyle* RKNamedStyleList::valueInNamedStylesAtIndex(NSUInteger index) const {
    requireIndexWithin(index, countOfNamedStyles());
    return _namedStyles[index].get();
}

void RKNamedStyleList::insertInNamedStyles_atIndex(RKNamedStyle* style, NSUInteger index) {
    // Adding a style twice would give one object two positions but a single display order.
    if (indexOfStyle(style) != NSNotFound)
        RKStyleRaise(NSInvalidArgumentException, NS("Attempt to add a named style that is already present (%@)"),
                     style->shortDescription());
    // A style that was never given a name is passed over without an error.
    if (!style->name())
        return;
    _insertStyle_atIndex_identifier(style, index, style->identifier());
}

void RKNamedStyleList::removeFromNamedStylesAtIndex(NSUInteger index) {
    // The reference keeps the style alive after the vector lets go of it. The lookup also checks
    // the index before any notice is sent.
    Ref<RKNamedStyle> style = valueInNamedStylesAtIndex(index);
    Ref<NSIndexSet> indexes = NSIndexSet::indexSetWithIndex(index);
    willChange_valuesAtIndexes_forKey(NSKeyValueChangeRemoval, indexes, NamedStylesKey);
    // Listeners hear of the removal while the style is still in the list, owned and registered.
    style->_postNamedStyleRemovalToListeners();
    // Kept for the undo action, which registers the style under the same identifier again, so
    // references by identifier find it as before.
    Ref<NSString> identifier = style->identifier();
    registerUndo([style, index, identifier](RKNamedStyleList* list) {
        list->_insertStyle_atIndex_identifier(style, index, identifier);
    });
    // Display orders are left as they were: removing the middle of 0, 1, 2 leaves 0 and 2. They
    // still ascend, and the next insertion, move, read or write closes the gap.
    _namedStyles.erase(_namedStyles.begin() + static_cast<std::ptrdiff_t>(index));
    style->setOwner_containerKey(nullptr, nullptr);
    if (identifier)
        _context->identifierRegistry()->registerIdentifier_forObject(identifier, nullptr);
    didChange_valuesAtIndexes_forKey(NSKeyValueChangeRemoval, indexes, NamedStylesKey);
}

void RKNamedStyleList::removeNamedStyle(RKNamedStyle* style) {
    NSUInteger index = indexOfStyle(style);
    if (index != NSNotFound)
        removeFromNamedStylesAtIndex(index);
}

void RKNamedStyleList::replaceInNamedStyles_atIndex(RKNamedStyle* style, NSUInteger index) {
    // The style may be the very one being replaced, and the removal could then drop its last
    // reference.
    Ref<RKNamedStyle> kept = style;
    // Replacement is a removal and an insertion, each with its own notices and undo action; undone
    // in reverse they take out the new style and put back the old one.
    removeFromNamedStylesAtIndex(index);
    insertInNamedStyles_atIndex(kept, index);
}

void RKNamedStyleList::moveNamedStyle_toIndex(RKNamedStyle* style, NSUInteger index) {
    NSUInteger oldIndex = indexOfStyle(style);
    if (oldIndex == NSNotFound)
        RKStyleRaise(NSInvalidArgumentException, NS("Tried to move a named style that isn't in the receiving named style list."));
    // Leaving before the undo registration keeps a move to the same place from recording a step
    // that does nothing.
    if (oldIndex == index)
        return;
    Ref<RKNamedStyle> moving = style;
    registerUndo([moving, oldIndex](RKNamedStyleList* list) { list->moveNamedStyle_toIndex(moving, oldIndex); });
    willChangeValueForKey(NamedStylesKey);
    _namedStyles.erase(_namedStyles.begin() + static_cast<std::ptrdiff_t>(oldIndex));
    // The index counts places after the style has been taken out: moving A to 2 in A, B, C, D
    // gives B, C, A, D, and moving it back to 0 restores the order. An index past the end is held
    // at the end rather than raising.
    _namedStyles.insert(_namedStyles.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(index, _namedStyles.size())),
                        moving);
    didChangeValueForKey(NamedStylesKey);
    _precedenceChanged();
}

void RKNamedStyleList::_precedenceChanged() {
    RKRenumberNamedStyles(_namedStyles);
    // Renumbering is complete before the first listener hears of it. The loop walks a copy,
    // because a listener that edits the list would otherwise invalidate the iteration.
    std::vector<Ref<RKNamedStyle>> styles = _namedStyles;
    for (const Ref<RKNamedStyle>& style : styles)
        style->precedenceChanged();
}

void RKRenumberNamedStyles(const std::vector<Ref<RKNamedStyle>>& styles) {
    for (size_t i = 0; i < styles.size(); ++i)
        styles[i]->setDisplayOrder(static_cast<uint32_t>(i));
}

bool RKNamedStyleList::hasWrittenStyle_toDocument(RKNamedStyle* style, TQXMLDocument* document) {
    auto* written = cast<NSSet>(document->userObjectForKey(WrittenNamedStylesKey));
    return written && written->containsObject(style);
}

// The set hangs on the document, so it spans separate calls that write to the same document, and a
// new document starts without one.
void RKNamedStyleList::wroteStyle_toDocument(RKNamedStyle* style, TQXMLDocument* document) {
    auto* written = cast<NSMutableSet>(document->userObjectForKey(WrittenNamedStylesKey));
    if (!written) {
        Ref<NSMutableSet> made = NSMutableSet::set();
        document->setUserObject_forKey(made, WrittenNamedStylesKey);
        written = made;
    }
    written->addObject(style);
}

void RKNamedStyleList::appendXML_forNamedStyles_fromNamedStyleList_saveType(
    TQXMLDocument* document, const std::vector<Ref<RKNamedStyle>>& styles, RKNamedStyleList* list, NSUInteger saveType) {
    // The orders written are places in the given vector, not in the list: writing only the third
    // and fifth styles numbers them 0 and 1.
    RKRenumberNamedStyles(styles);
    document->pushElement(xmlElementName());
    for (const Ref<RKNamedStyle>& style : styles)
        _appendXML_forNamedStyle_fromNamedStyleList_saveType(document, style, list, saveType);
    document->popElement();
}

void RKNamedStyleList::_appendXML_forNamedStyle_fromNamedStyleList_saveType(TQXMLDocument* document,
                                                                            RKNamedStyle* style, RKNamedStyleList* list,
                                                                            NSUInteger saveType) {
    if (hasWrittenStyle_toDocument(style, document))
        return;
    // Inherited styles go first, so a reader meets a style before those that refer to it. For
    // Heading, which inherits Base, in the order Heading, Base: Base is written with order 1, then
    // Heading with 0, and Base's own turn is skipped. The recursion relies on inheritance having
    // no cycles.
    for (const Ref<RKNamedStyle>& inherited : style->inheritedStyles())
        _appendXML_forNamedStyle_fromNamedStyleList_saveType(document, inherited, list, saveType);
    document->pushElement(NS("named-style"));
    wroteStyle_toDocument(style, document);
    document->setAttribute_string(NS("id"), style->identifier());
    document->setAttribute_string(NS("name"), style->name());
    document->setAttribute_integer(NS("display-order"), static_cast<int32_t>(style->displayOrder()));
    style->appendXML(document);
    document->popElement();
}

void RKNamedStyleList::appendXML_saveType(TQXMLDocument* document, NSUInteger saveType) {
    appendXML_forNamedStyles_fromNamedStyleList_saveType(document, _namedStyles, this, saveType);
}

std::vector<Ref<RKNamedStyle>> RKNamedStyleList::readFromXML_isMerging(TQXMLCursor* cursor, bool merging) {
    // Cleared before anything can raise, so a failed read does not leave the mapping of an earlier
    // merge behind.
    _namedStyleIdentifierMappingForLastMerge = nullptr;
    if (!cursor->name()->isEqualToString(xmlElementName()))
        RKStyleRaise(NSInvalidArgumentException, NS("Expected a '%@' element in the cursor, but got '%@' (path = '%@')"),
                     xmlElementName(), cursor->name(), cursor->currentPath());
    NSUInteger existing = countOfNamedStyles();
    // Removals can leave gaps. The present styles must run from 0 to existing - 1, because the new
    // ones are numbered from existing upwards and placed by a binary search.
    RKRenumberNamedStyles(_namedStyles);
    std::vector<Ref<RKNamedStyle>> answer;
    Ref<NSMutableDictionary> mapping;
    bool announced = false;
    while (cursor->openNextChildElementNamed(NS("named-style"))) {
        readNamedStyle(cursor, merging, existing, announced, answer, mapping);
        cursor->closeElement();
    }
    _namedStyleIdentifierMappingForLastMerge = mapping.get();
    // The closing notice pairs with the one sent in readNamedStyle, so a read that only matched
    // present styles announces nothing.
    if (announced) {
        didChangeValueForKey(NamedStylesKey);
        _precedenceChanged();
    }
    return answer;
}

void RKNamedStyleList::readNamedStyle(TQXMLCursor* cursor, bool merging, NSUInteger existingCount, bool& announced,
                                      std::vector<Ref<RKNamedStyle>>& answer, Ref<NSMutableDictionary>& mapping) {
    NSString* name = cursor->attributeNamed(NS("name"));
    NSString* archivedIdentifier = cursor->attributeNamed(NS("id"));
    if (merging) {
        // In a merge, a style of the same name stands in for the archived one and is left
        // unchanged. If the archive calls it "a1" and the list "b2", the mapping gains a1 to b2,
        // by which references in the archive can be translated.
        if (RKNamedStyle* match = styleNamed(name)) {
            answer.push_back(match);
            if (archivedIdentifier) {
                if (!mapping)
                    mapping = NSMutableDictionary::dictionary();
                mapping->setObject_forKey(match->identifier(), archivedIdentifier);
            }
            return;
        }
    }
    Ref<NSString> identifier = archivedIdentifier ? Ref<NSString>(archivedIdentifier) : TQXMLCreateRandomIdentifier();
    NSString* orderText = cursor->attributeNamed(NS("display-order"));
    uint32_t order = orderText ? saturatedOrder(orderText) : static_cast<uint32_t>(countOfNamedStyles());
    TQXMLElement* namedStyleElement = cursor->currentElement();
    // An element without a style body adds nothing, and is left before any change is announced.
    if (!cursor->openNextChildElementNamed(RKStyle::xmlElementName()))
        return;
    // A style that cannot be read is skipped, with its name in the log, and reading goes on.
    try {
        if (!announced) {
            // Sent once, ahead of the first attempt. The flag goes back to the caller, so the
            // closing notice follows even if this style then fails to read.
            willChangeValueForKey(NamedStylesKey);
            announced = true;
        }
        Ref<RKNamedStyle> style = cast<RKNamedStyle>(_namedStyleClass->createInstance().get());
        // Shifting by the earlier count puts new styles behind the old: with two present, archived
        // orders 0 and 1 become 2 and 3.
        style->setDisplayOrder(saturatedSum(existingCount, order));
        // This is where a missing name or a bad body raises, while the style is still outside the
        // vector and the registry.
        style->initFromXML_context_identifier_name(cursor, _context, identifier, name);
        style->enableUndo();
        // Styles may arrive out of order: with Base at 3 read first, Heading at 2 is placed in
        // front of it. No undo action is recorded for styles that are read.
        auto place = std::lower_bound(_namedStyles.begin(), _namedStyles.end(), style,
                                      [](const Ref<RKNamedStyle>& a, const Ref<RKNamedStyle>& b) {
                                          return a->compareByDisplayOrder(b) < 0;
                                      });
        _namedStyles.insert(place, style);
        _context->identifierRegistry()->registerIdentifier_forObject(identifier, style);
        style->setOwner_containerKey(_owner, _containerKey);
        answer.push_back(style);
    } catch (const NSException& exception) {
        NSLog(NS("Unable to read the named style '%@': %@"), name, exception.reason());
    }
    // A failed read can stop at any depth below the element, so the cursor is closed back up to
    // it. The caller then closes the element itself and goes on to the next.
    while (cursor->currentElement() != namedStyleElement)
        cursor->closeElement();
}
