#pragma once
// What an object that watches styles answers. Before a style changes, every listener of it and
// of every style that depends on it hears style_willChange with the kind of change (plus
// RKStyleChangeThroughDependency when the change began in another style), and afterwards
// style_didChange with the style's change record.
//
// The change traversal (RKStyleTraversal.h) also sends each participant the internal operations
// below; a plain listener keeps their defaults, a style takes part with its own.
#include <cstdint>

class NSObject;
class RKNamedStyle;
class RKStyle;
class RKStyleChange;
struct RKStyleTraversal;

enum RKStyleChangeKind : uint32_t {
    RKStyleChangeValues = 0,
    RKStyleChangeInheritedStyles = 1,
    RKStyleChangeCascadeStyles = 2,
    RKStyleChangeName = 3,
};
// Added to the kind that a listener of a style other than the one where the change began hears.
inline constexpr uint32_t RKStyleChangeThroughDependency = 0x100;

class RKStyleListener {
public:
    virtual void style_willChange(RKStyle* style, uint32_t kind) = 0;
    virtual void style_didChange(RKStyle* style, RKStyleChange* change) = 0;
    // The named style is about to leave its list.
    virtual void namedStyleWillBeRemoved(RKNamedStyle*) {}
    // The display order of named styles changed.
    virtual void namedStylesPrecedenceChanged() {}

    // The traversal's steps; nothing for a plain listener.
    virtual void _style_prepareForChange(RKStyle*, RKStyleTraversal&) {}
    virtual void _addedToOrderedListenerTraversal(RKStyleTraversal&) {}
    virtual void _sendWillToNonStyleListeners(RKStyleTraversal&) {}
    virtual void _finalizeChange(RKStyleTraversal&) {}
    virtual void _sendDidToNonStyleListeners(RKStyleTraversal&) {}
    // A plain listener turns these into style_willChange and style_didChange.
    virtual void _style_willChange(RKStyle* style, RKStyleTraversal& traversal);
    virtual void _style_didChange(RKStyle* style, RKStyleTraversal& traversal);

    // The object that listens, for messages and for the order of listener lists.
    virtual NSObject* listenerObject() = 0;

protected:
    ~RKStyleListener() = default;
};
