/*
 * Walks an XML element tree with a stack of frames, one per open element, each holding the
 * element, its children and a position. Stepping moves the position in the top frame; opening
 * pushes a frame for the current child, and closing pops it, so the parent resumes where it stood.
 * The bottom frame is the starting element and cannot be closed. Misplaced opens and closes raise
 * an exception.
 */
#include "foundation/XML/TQXMLCursor.h"

#include "foundation/XML/TQXMLString.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(TQXMLCursor, KZObject)

namespace {

// Index -1 means before the first child. An element without a child array counts as having none.
TQXMLCursorState stateFor(TQXMLElement* element) {
    NSArray* children = element->children();
    return TQXMLCursorState{element, children, children ? children->count() : 0, -1};
}

}  // namespace

TQXMLCursor::TQXMLCursor(TQXMLDocument* document, TQXMLElement* element)
    : _document(document), _startingElement(element) {
    _state.reserve(1);
    _state.push_back(stateFor(element));
}

TQXMLCursor::TQXMLCursor(TQXMLDocument* document) : TQXMLCursor(document, document->rootElement()) {}

// Works out the next position without moving, so that nextChild and peekNextChild cannot disagree.
// With two children the index runs -1, 0, 1, 2; at 2 the child is null and further steps stay
// there. With no children it stays at -1.
std::pair<NSInteger, NSObject*> TQXMLCursor::stepFrom(const TQXMLCursorState& state) const {
    NSInteger count = static_cast<NSInteger>(state.childCount);
    if (state.index == -1)
        return count > 0 ? std::make_pair(NSInteger(0), state.children->objectAtIndex(0))
                         : std::make_pair(NSInteger(-1), static_cast<NSObject*>(nullptr));
    if (state.index < count) {
        NSInteger next = state.index + 1;
        return {next, next < count ? state.children->objectAtIndex(static_cast<NSUInteger>(next)) : nullptr};
    }
    return {state.index, nullptr};
}

// Null both before the first step and after the last child.
NSObject* TQXMLCursor::currentChild() const {
    const TQXMLCursorState& state = _state.back();
    if (state.index < 0 || state.index >= static_cast<NSInteger>(state.childCount))
        return nullptr;
    return state.children->objectAtIndex(static_cast<NSUInteger>(state.index));
}

NSObject* TQXMLCursor::nextChild() {
    auto [index, child] = stepFrom(_state.back());
    _state.back().index = index;
    return child;
}

NSObject* TQXMLCursor::peekNextChild() const { return stepFrom(_state.back()).second; }

void TQXMLCursor::openElement() {
    NSObject* child = currentChild();
    if (!child)
        NSException::raise(NSInternalInconsistencyException,
                           NS("Attempted to call -openElement while -currentChild was nil."));
    auto* element = cast<TQXMLElement>(child);
    if (!element)
        NSException::raise_format(
            NSInternalInconsistencyException,
            NS("Attempted to call -openElement while -currentChild was not an TQXMLElement (currentChild = %@)."),
            child);
    // The frame array doubles past the new count whenever it runs out.
    if (_state.size() + 1 > _state.capacity())
        _state.reserve(2 * (_state.size() + 1));
    // The parent's index still points at this child, so after closeElement the next step gives its
    // following sibling.
    _state.push_back(stateFor(element));
}

void TQXMLCursor::closeElement() {
    if (_state.size() == 1)
        NSException::raise(NSInternalInconsistencyException, NS("Attempted to call -closeElement on the root element"));
    _state.pop_back();
}

// Searches forward from the current position only; earlier siblings are not looked at again. On
// success the element is left open, and the caller has to close it.
bool TQXMLCursor::openNextChildElementNamed(NSString* name) {
    NSInteger remembered = _state.back().index;
    while (NSObject* child = nextChild()) {
        auto* element = cast<TQXMLElement>(child);
        if (element && element->name()->isEqualToString(name)) {
            openElement();
            return true;
        }
    }
    // A failed search puts the position back, so the caller can look for another name from the
    // same place.
    _state.back().index = remembered;
    return false;
}

// The open elements from the starting one down, then the current child: "/a/b" when b is the
// current child of a, and "/a/" when there is no current child.
Ref<NSString> TQXMLCursor::currentPath() const {
    auto path = NSMutableString::string();
    for (const TQXMLCursorState& state : _state)
        path->appendFormat(NS("/%@"), state.element->name());
    NSObject* child = currentChild();
    if (!child)
        path->appendString(NS("/"));
    else if (auto* element = cast<TQXMLElement>(child))
        path->appendFormat(NS("/%@"), element->name());
    else if (auto* xmlString = cast<TQXMLString>(child))
        path->appendFormat(NS("/[STRING:%@]"), xmlString->unquotedString());
    else if (auto* string = cast<NSString>(child))
        path->appendFormat(NS("/[STRING:%@]"), string);
    else
        path->appendFormat(NS("/[UNKNOWN:%@]"), child->description());
    return NSString::stringWithString(path);
}

Ref<NSMutableDictionary> TQXMLCursor::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = KZObject::debugDictionary();
    dictionary->setObject_forKey(currentPath(), NS("currentPath"));
    return dictionary;
}

// Raises TQXMLLoadError for the element the cursor is in, with the path to show where loading
// stopped.
void TQXMLRejectElement(TQXMLCursor* cursor) {
    NSException::raise_format(NS("TQXMLLoadError"), NS("Element '%@' not allowed at path: %@"), cursor->name(),
                              cursor->currentPath());
}
