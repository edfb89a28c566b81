// A style's links to its inherited named styles and its cascade styles, and the rules that keep
// the graph of links free of cycles and within one context.
#include <algorithm>

#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "styled-text/Style/RKStyleWalk.h"

namespace {

// The one key that the keyed insert and remove methods accept; any other raises.
inline constexpr NSString* InheritedStylesKey = NS("inheritedStyles");

// Compares by pointer and position, so equal but distinct objects, or the same ones in another
// order, count as a change.
bool sameObjects(const auto& current, NSArray* proposed) {
    if (current.size() != proposed->count())
        return false;
    for (size_t i = 0; i < current.size(); ++i) {
        if (current[i].get() != proposed->objects()[i].get())
            return false;
    }
    return true;
}

// Whether the named styles stand in strictly ascending display order.
bool isInDisplayOrder(const std::vector<RKNamedStyle*>& styles) {
    for (size_t i = 1; i < styles.size(); ++i) {
        if (styles[i - 1]->displayOrder() >= styles[i]->displayOrder())
            return false;
    }
    return true;
}

// The sort is stable, so styles that compare equal keep the order they came in.
void sortByDisplayOrder(std::vector<RKNamedStyle*>& styles) {
    std::stable_sort(styles.begin(), styles.end(),
                     [](RKNamedStyle* a, RKNamedStyle* b) { return a->compareByDisplayOrder(b) < 0; });
}

void raiseUnrecognizedProperty(NSString* key) {
    NSException::raise_format(NSInvalidArgumentException, NS("Unrecognized property '%@'"), key);
}

}  // namespace

// The single place that decides whether this style may depend on another. checkAssociation asks it
// to raise with the reason, canAssociateStyle only to answer, so both always apply the same rules.
bool RKStyle::associationProblem(RKStyle* style, bool raise) {
    if (style->context() != context()) {
        if (raise)
            RKStyleRaise(NSInvalidArgumentException, NS("Attempted to connect two styles with different style contexts."));
        return true;
    }
    // The rule runs one way: a style without undo may depend on one with undo, but not the
    // reverse.
    if (isUndoEnabled() && !style->isUndoEnabled()) {
        if (raise)
            RKStyleRaise(NSInvalidArgumentException,
                         NS("Attempted to cause a style with undo enabled to depend on a style without an undo enabled."));
        return true;
    }
    // The walk starts at the proposed style and looks for this one. If A already inherits B and B
    // is asked to inherit A, the walk from A reaches B and the link is refused, since it would
    // close a loop.
    if (style == this || style->isInfluencedByStyle(this)) {
        if (!raise)
            return true;
        // Only two named styles have names to show the user; any other pair falls through to the
        // message with short descriptions.
        auto* namedSelf = cast<RKNamedStyle>(this);
        auto* namedOther = cast<RKNamedStyle>(style);
        if (namedSelf && namedOther)
            RKStyleRaise(NSInvalidArgumentException,
                         NS("The named style \"%1$@\" can't inherit the named style \"%2$@\", because \"%2$@\" already "
                            "inherits \"%1$@\"."),
                         namedSelf->name(), namedOther->name());
        RKStyleRaise(NSInvalidArgumentException, NS("This operation would create a self-referential style graph between %@ and %@"),
                     shortDescription(), style->shortDescription());
    }
    return false;
}

void RKStyle::checkAssociation(RKStyle* style) { associationProblem(style, true); }

bool RKStyle::canAssociateStyle(RKStyle* style) { return !associationProblem(style, false); }

bool RKStyle::cascadesOrInheritesFromStyle(RKStyle* style) {
    // The visitor stops the walk on a match, and the negation turns a stopped walk into true.
    return !RKStyleWalk(this, false, true,
                        [&](RKStyle* visited) { return visited == style ? RKStyleWalkStop : RKStyleWalkContinue; });
}

bool RKStyle::isInfluencedByStyle(RKStyle* style) {
    return !RKStyleWalk(this, true, true,
                        [&](RKStyle* visited) { return visited == style ? RKStyleWalkStop : RKStyleWalkContinue; });
}

bool RKStyle::isInfluencedByAnyOfStyles(NSSet* styles) {
    // One walk tests each visited style against the whole set, rather than one walk per member.
    return !RKStyleWalk(this, true, true, [&](RKStyle* visited) {
        return styles->containsObject(visited) ? RKStyleWalkStop : RKStyleWalkContinue;
    });
}

// Null clears the list. Each new style is checked before anything changes, so a raise leaves the
// old links and listeners as they were.
void RKStyle::setCascadeStyles(NSArray* styles) {
    Ref<NSArray> proposed = styles ? Ref<NSArray>(styles) : NSArray::array();
    if (sameObjects(_cascadeStyles, proposed))
        return;
    std::vector<Ref<RKStyle>> replacement;
    for (const id& object : *proposed) {
        auto* style = cast<RKStyle>(object.get());
        checkAssociation(style);
        if (cast<RKNamedStyle>(style))
            RKStyleRaise(NSInvalidArgumentException, NS("Cascade styles must not be named."));
        replacement.push_back(style);
    }
    performChange_withAction(RKStyleChangeCascadeStyles, [this, &replacement] {
        // Old listeners go before new ones are added, so a style in both lists ends up with this
        // one still listening.
        for (const Ref<RKStyle>& old : _cascadeStyles)
            old->removeListener(this);
        _cascadeStyles = replacement;
        for (const Ref<RKStyle>& added : _cascadeStyles)
            added->addListener(this);
    });
}

void RKStyle::setCascadeStyle(RKStyle* style) {
    setCascadeStyles(style ? NSArray::arrayWithObject(style) : NSArray::array());
}

// Makes a fresh array each time, so callers can keep it as a snapshot while the style's own list
// changes.
Ref<NSArray> RKStyle::inheritedStylesArray() const {
    return make<NSArray>(std::vector<id>(_inheritedStyles.begin(), _inheritedStyles.end()));
}

// Sorts, compares, checks and only then replaces. The index-based and keyed edits below all end
// here, so the rules on order, duplicates, names and cycles hold for each of them.
void RKStyle::setInheritedStyles(NSArray* styles) {
    std::vector<id> proposed = styles ? styles->objects() : std::vector<id>();
    std::vector<RKNamedStyle*> named;
    for (const id& object : proposed) {
        if (auto* style = cast<RKNamedStyle>(object.get()))
            named.push_back(style);
    }
    // Sorts only when each object is a named style; a list with anything else keeps its order and
    // is refused below. Styles with display orders 5 and 2 become 2, 5.
    if (named.size() == proposed.size() && named.size() >= 2 && !isInDisplayOrder(named)) {
        sortByDisplayOrder(named);
        proposed.assign(named.begin(), named.end());
    }
    Ref<NSArray> list = make<NSArray>(proposed);
    // Compared after sorting, so passing the current styles in another order makes no change and
    // registers no undo.
    if (sameObjects(_inheritedStyles, list))
        return;
    std::vector<Ref<RKNamedStyle>> replacement;
    for (size_t i = 0; i < proposed.size(); ++i) {
        NSObject* object = proposed[i];
        // Looks back over the earlier entries by pointer: for A, B, A the third entry matches the
        // first and raises.
        for (size_t j = 0; j < i; ++j) {
            if (proposed[j].get() == object)
                RKStyleRaise(NSInvalidArgumentException, NS("Attempted to directly inherit from the same style twice."));
        }
        auto* style = cast<RKStyle>(object);
        if (!style)
            RKStyleRaise(NSInvalidArgumentException, NS("Inherited styles must be styles."));
        auto* namedStyle = cast<RKNamedStyle>(style);
        if (!namedStyle)
            RKStyleRaise(NSInvalidArgumentException, NS("Inherited styles must be named."));
        checkAssociation(namedStyle);
        replacement.push_back(namedStyle);
    }
    replaceInheritedStyles(replacement);
}

// Expects a list that has already been sorted and checked, as it does neither itself.
void RKStyle::replaceInheritedStyles(const std::vector<Ref<RKNamedStyle>>& styles) {
    performChange_withAction(RKStyleChangeInheritedStyles, [this, &styles] {
        // Taken before the list is replaced, because the undo handler needs the old styles and its
        // array keeps them alive.
        Ref<NSArray> old = inheritedStylesArray();
        for (const Ref<RKNamedStyle>& style : _inheritedStyles)
            style->removeListener(this);
        for (const Ref<RKNamedStyle>& style : styles)
            style->addListener(this);
        if (NSUndoManager* undo = undoManager()) {
            // Undoing goes through setInheritedStyles and so back into this method, which
            // registers the opposite change for redo.
            undo->registerUndoWithTarget_handler(
                this, [old](NSObject* target) { static_cast<RKStyle*>(target)->setInheritedStyles(old); });
        }
        // Assigned last, since the loop and the snapshot above need the old list.
        _inheritedStyles = styles;
    });
}

// Restores the order after display orders have changed. The set of styles stays the same, so no
// listeners are touched, and no undo is registered here.
void RKStyle::namedStylesPrecedenceChanged() {
    std::vector<RKNamedStyle*> named;
    for (const Ref<RKNamedStyle>& style : _inheritedStyles)
        named.push_back(style.get());
    if (named.size() < 2 || isInDisplayOrder(named))
        return;
    sortByDisplayOrder(named);
    std::vector<Ref<RKNamedStyle>> sorted(named.begin(), named.end());
    // Two styles with equal display orders fail the strict test above, yet the stable sort leaves
    // them in place; this avoids announcing a change that is none.
    if (sorted == _inheritedStyles)
        return;
    performChange_withAction(RKStyleChangeInheritedStyles, [this, &sorted] { _inheritedStyles = sorted; });
}

// Drops the link to a style that is about to go. If it is not inherited directly, the list comes
// out unchanged.
void RKStyle::namedStyleWillBeRemoved(RKNamedStyle* style) {
    removeObjects_fromPropertyWithKey(NSArray::arrayWithObject(style), InheritedStylesKey);
}

// The edits work on a copy of the list and hand the whole of it back here. Two or more named
// styles then end up in display order, whatever index the caller gave.
void RKStyle::setInheritedStylesFromVector(std::vector<id> styles) { setInheritedStyles(make<NSArray>(std::move(styles))); }

RKNamedStyle* RKStyle::valueInInheritedStylesAtIndex(NSUInteger index) const {
    // The array raises NSRangeException past the end; the style stays held by this one.
    return cast<RKNamedStyle>(inheritedStylesArray()->objectAtIndex(index));
}

RKNamedStyle* RKStyle::valueInInheritedStylesWithUniqueID(NSString* identifier) const {
    // Searches from the end, so the last match wins. The index is unsigned, hence the test before
    // the decrement: three styles are visited as 2, 1, 0. Styles without an identifier are
    // skipped.
    for (size_t i = _inheritedStyles.size(); i-- > 0;) {
        NSString* candidate = _inheritedStyles[i]->identifier();
        if (candidate && candidate->isEqualToString(identifier))
            return _inheritedStyles[i].get();
    }
    return nullptr;
}

RKNamedStyle* RKStyle::valueInInheritedStylesWithName(NSString* name) const {
    for (size_t i = _inheritedStyles.size(); i-- > 0;) {
        if (_inheritedStyles[i]->name()->isEqualToString(name))
            return _inheritedStyles[i].get();
    }
    return nullptr;
}

void RKStyle::replaceInInheritedStyles_atIndex(NSObject* style, NSUInteger index) {
    // Called only for its range check: it raises past the end, before the unchecked vector access
    // below.
    valueInInheritedStylesAtIndex(index);
    std::vector<id> styles = inheritedStylesArray()->objects();
    styles[index] = style;
    setInheritedStylesFromVector(std::move(styles));
}

void RKStyle::insertInInheritedStyles_atIndex(NSObject* style, NSUInteger index) {
    insertObjects_inPropertyWithKey_atIndex(NSArray::arrayWithObject(style), InheritedStylesKey, index);
}

void RKStyle::removeFromInheritedStylesAtIndex(NSUInteger index) {
    // Again only the range check, as erasing past the end of a vector is undefined.
    valueInInheritedStylesAtIndex(index);
    std::vector<id> styles = inheritedStylesArray()->objects();
    styles.erase(styles.begin() + static_cast<std::ptrdiff_t>(index));
    setInheritedStylesFromVector(std::move(styles));
}

void RKStyle::addInheritedStyle(NSObject* style) {
    addObjects_toPropertyWithKey(NSArray::arrayWithObject(style), InheritedStylesKey);
}

void RKStyle::removeInheritedStyle(NSObject* style) {
    removeObjects_fromPropertyWithKey(NSArray::arrayWithObject(style), InheritedStylesKey);
}

void RKStyle::moveValueInInheritedStyles_toIndex(NSObject* style, NSUInteger index) {
    std::vector<id> styles = inheritedStylesArray()->objects();
    auto found = std::find_if(styles.begin(), styles.end(), [&](const id& member) { return member.get() == style; });
    if (found == styles.end())
        RKStyleRaise(NSInvalidArgumentException, NS("Attempted to move an inherited named style that isn't present."));
    // Already in place, so nothing is rebuilt.
    if (static_cast<NSUInteger>(found - styles.begin()) == index)
        return;
    // The copy holds the style while it is out of the list.
    id moving = *found;
    styles.erase(found);
    // The index counts in the list without the moved style and is clamped to its end: moving A to
    // 5 in A, B, C leaves two entries, so A goes in at 2, giving B, C, A before setInheritedStyles
    // applies its order.
    styles.insert(styles.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(index, styles.size())), moving);
    setInheritedStylesFromVector(std::move(styles));
}

void RKStyle::addObjects_toPropertyWithKey(NSArray* objects, NSString* key) {
    // Inserting at the current count appends.
    insertObjects_inPropertyWithKey_atIndex(objects, key, countOfInheritedStyles());
}

void RKStyle::insertObjects_inPropertyWithKey_atIndex(NSArray* objects, NSString* key, NSUInteger index) {
    if (!key->isEqualToString(InheritedStylesKey))
        raiseUnrecognizedProperty(key);
    std::vector<id> styles = inheritedStylesArray()->objects();
    // An index past the end appends instead of raising, unlike in the replace and remove by index
    // above.
    styles.insert(styles.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(index, styles.size())),
                  objects->begin(), objects->end());
    setInheritedStylesFromVector(std::move(styles));
}

void RKStyle::removeObjects_fromPropertyWithKey(NSArray* objects, NSString* key) {
    if (!key->isEqualToString(InheritedStylesKey))
        raiseUnrecognizedProperty(key);
    std::vector<id> styles = inheritedStylesArray()->objects();
    // Matches by pointer, and objects that are not in the list are ignored.
    std::erase_if(styles, [&](const id& member) { return objects->indexOfObjectIdenticalTo(member) != NSNotFound; });
    setInheritedStylesFromVector(std::move(styles));
}
