#pragma once
// Walks an element tree the way a reader walks a file: a stack of open elements and, in the
// innermost, a position among its children. Callers step to the next child, open it when it is
// an element, read its attributes and close it again.
#include <vector>

#include "foundation/XML/TQXMLDocument.h"

struct TQXMLCursorState {
    Ref<TQXMLElement> element;
    // The element's own child list, as it was when the element was opened.
    Ref<NSArray> children;
    NSUInteger childCount;
    // -1 before the first child, childCount after the last.
    NSInteger index;
};

class TQXMLCursor : public KZObject {
    VORN_DECLARE_CLASS(TQXMLCursor)
public:
    // initWithDocument:element:
    TQXMLCursor(TQXMLDocument* document, TQXMLElement* element);
    // initWithDocument: on the root element.
    explicit TQXMLCursor(TQXMLDocument* document);

    TQXMLDocument* document() const { return _document; }
    TQXMLElement* currentElement() const { return _state.back().element; }
    NSString* name() const { return currentElement()->name(); }
    NSArray* children() const { return currentElement()->children(); }
    NSString* attributeNamed(NSString* name) const { return currentElement()->attributeNamed(name); }

    // Null before the first child and after the last.
    NSObject* currentChild() const;
    NSObject* nextChild();
    NSObject* peekNextChild() const;
    // Opens the current child, which must be an element (NSInternalInconsistencyException
    // otherwise).
    void openElement();
    // The starting element cannot be closed (NSInternalInconsistencyException).
    void closeElement();
    // Moves to and opens the next element child of that name; without one the cursor stays put.
    bool openNextChildElementNamed(NSString* name);
    // "/a/b/" inside b, "/a/b" when b is the current child of a.
    Ref<NSString> currentPath() const;

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    // The index nextChild would move to, and the child there.
    std::pair<NSInteger, NSObject*> stepFrom(const TQXMLCursorState& state) const;

    Ref<TQXMLDocument> _document;
    Ref<TQXMLElement> _startingElement;
    std::vector<TQXMLCursorState> _state;
};

// Raises "TQXMLLoadError": the cursor's element is not allowed where it stands.
[[noreturn]] void TQXMLRejectElement(TQXMLCursor* cursor);
