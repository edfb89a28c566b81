#pragma once
// What a family of styles shares: the attribute registry, the named style list, the undo
// manager and the identifier registry of the named styles, with its XML form (the registry
// element, then the named styles element when there are named styles).
//
// The named style list holds the context and the context the list, so a context must be
// invalidated before it is let go.
#include "foundation/Base/TQObject.h"
#include "foundation/XML/TQXMLIdentifierRegistry.h"
#include "styled-text/Style/RKStyleListener.h"

class Class;
class NSUndoManager;
class RKNamedStyleList;
class RKStyleAttributeRegistry;
class RKStyleContext;
class TQXMLCursor;
class TQXMLDocument;

inline constexpr NSString* RKStyleContextWillInvalidateNotification = NS("RKStyleContextWillInvalidate");
inline constexpr NSString* RKStyleContextApplicationDefinedStylesChangedNotification =
    NS("RKStyleContextApplicationDefinedStylesChanged");

// Answers whether users may edit the context's styles.
class RKStyleContextApplicationDefinedStyleDataSource {
public:
    virtual bool styleContextShouldAllowUserEdits(RKStyleContext* context) = 0;
    virtual NSObject* dataSourceObject() = 0;

protected:
    ~RKStyleContextApplicationDefinedStyleDataSource() = default;
};

class RKStyleContext : public TQObject {
    VORN_DECLARE_CLASS(RKStyleContext)
public:
    // initWithUndoManager:owner:containerKey:identifierRegistry:namedStyleClass: a new registry
    // of the registered attributes; a new identifier registry when none is given.
    static Ref<RKStyleContext> contextWithUndoManager(NSUndoManager* undoManager, NSObject* owner, NSString* containerKey,
                                                      TQXMLIdentifierRegistry* identifierRegistry, Class* namedStyleClass);
    // initFromXML:...: the cursor opened into the first element of the context's XML, where it
    // is left (inside the element opened last). Raises NSInvalidArgumentException when that
    // element is neither a registry nor named styles.
    static Ref<RKStyleContext> contextFromXML(TQXMLCursor* cursor, NSUndoManager* undoManager, NSObject* owner,
                                              NSString* containerKey, TQXMLIdentifierRegistry* identifierRegistry,
                                              Class* namedStyleClass);
    ~RKStyleContext() override;

    void appendXML_saveType(TQXMLDocument* document, NSUInteger saveType);
    // Posts RKStyleContextWillInvalidate, invalidates the named styles and lets go of everything.
    void invalidate();
    bool isInvalidated() const { return _invalidated; }

    RKStyleAttributeRegistry* registry() const { return _registry; }
    RKNamedStyleList* namedStyleList() const { return _namedStyleList; }
    NSUndoManager* undoManager() const { return _undoManager; }
    TQXMLIdentifierRegistry* identifierRegistry() const { return _identifierRegistry; }
    NSObject* owner() const;
    bool allowUserEdits();

    RKStyleContextApplicationDefinedStyleDataSource* applicationDefinedStyleDataSource() const { return _dataSource; }
    // Reloads when the data source differs from the old one.
    void setApplicationDefinedStyleDataSource(RKStyleContextApplicationDefinedStyleDataSource* dataSource);
    void reloadApplicationDefinedStyles();

private:
    RKStyleContext(NSUndoManager* undoManager, TQXMLIdentifierRegistry* identifierRegistry);
    void makeNamedStyleList(NSObject* owner, NSString* containerKey, Class* namedStyleClass);

    Ref<RKStyleAttributeRegistry> _registry;
    Ref<TQXMLIdentifierRegistry> _identifierRegistry;
    Ref<RKNamedStyleList> _namedStyleList;
    RKStyleContextApplicationDefinedStyleDataSource* _dataSource = nullptr;
    Ref<NSObject> _dataSourceObject;
    Ref<NSUndoManager> _undoManager;
    bool _invalidated = false;
};
