/*
 * Builds, saves and tears down the state that a group of styles shares. The two factories
 * construct a bare context first, then give it an attribute registry and last the named style
 * list, which is handed the context itself. Reading and writing follow the same element order,
 * registry before named styles. After invalidate() the registry, list, undo manager and identifier
 * registry are all null, so code that uses them must run before it. Changes to the data source are
 * announced through the notification centre rather than by calling styles directly.
 */
#include "styled-text/Style/RKStyleContext.h"

#include "foundation/XML/TQXMLCursor.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKNamedStyleList.h"
#include "styled-text/Style/RKStyleAttributeRegistry.h"
#include "styled-text/Style/RKStyleStrings.h"

VORN_DEFINE_CLASS(RKStyleContext, TQObject)

RKStyleContext::RKStyleContext(NSUndoManager* undoManager, TQXMLIdentifierRegistry* identifierRegistry)
    : _identifierRegistry(identifierRegistry ? Ref<TQXMLIdentifierRegistry>(identifierRegistry)
                                             : make<TQXMLIdentifierRegistry>()),
      _undoManager(undoManager) {}

// Defined here because the header only forward-declares the types that some of the Ref members
// hold.
RKStyleContext::~RKStyleContext() = default;

void RKStyleContext::makeNamedStyleList(NSObject* owner, NSString* containerKey, Class* namedStyleClass) {
    _namedStyleList = make<RKNamedStyleList>(this, owner, containerKey, namedStyleClass);
}

Ref<RKStyleContext> RKStyleContext::contextWithUndoManager(NSUndoManager* undoManager, NSObject* owner,
                                                           NSString* containerKey,
                                                           TQXMLIdentifierRegistry* identifierRegistry,
                                                           Class* namedStyleClass) {
    auto context = Ref<RKStyleContext>::adopt(new RKStyleContext(undoManager, identifierRegistry));
    context->_registry = make<RKStyleAttributeRegistry>();
    context->makeNamedStyleList(owner, containerKey, namedStyleClass);
    return context;
}

// Accepts two layouts: a registry element that named styles may follow, or a named styles element
// alone, which gets a freshly made registry. The variable name follows the cursor, so the last
// test tells whether there are named styles to read.
Ref<RKStyleContext> RKStyleContext::contextFromXML(TQXMLCursor* cursor, NSUndoManager* undoManager, NSObject* owner,
                                                   NSString* containerKey, TQXMLIdentifierRegistry* identifierRegistry,
                                                   Class* namedStyleClass) {
    auto context = Ref<RKStyleContext>::adopt(new RKStyleContext(undoManager, identifierRegistry));
    NSString* registryName = RKStyleAttributeRegistry::xmlElementName();
    NSString* namedStylesName = RKNamedStyleList::xmlElementName();
    Ref<NSString> name = cursor->name();
    if (!name->isEqualToString(registryName) && !name->isEqualToString(namedStylesName)) {
        // Runs before any registry or list is set, which is why invalidate() has to cope with null
        // members.
        context->invalidate();
        RKStyleRaise(NSInvalidArgumentException, NS("Attempted to initialize a RKStyleContext with a cursor name of '%@'"),
                     name);
    }
    // A failed read leaves no half-made context holding itself through its named styles.
    try {
        if (name->isEqualToString(registryName)) {
            context->_registry = RKStyleAttributeRegistry::registryFromXML(cursor);
            cursor->closeElement();
            // Peeks before moving, so that the cursor steps on only when the next sibling really
            // is the named styles element. Otherwise name does not become the named styles name
            // and the list stays empty.
            auto* next = cast<TQXMLElement>(cursor->peekNextChild());
            if (next && next->name()->isEqualToString(namedStylesName))
                cursor->nextChild();
            cursor->openElement();
            name = cursor->name();
        } else {
            context->_registry = make<RKStyleAttributeRegistry>();
        }
        context->makeNamedStyleList(owner, containerKey, namedStyleClass);
        if (name->isEqualToString(namedStylesName))
            context->_namedStyleList->readFromXML_isMerging(cursor, false);
    } catch (...) {
        context->invalidate();
        throw;
    }
    return context;
}

// The registry must come first: the reader looks for named styles only after it, and takes a
// leading named styles element to mean that no registry was saved.
void RKStyleContext::appendXML_saveType(TQXMLDocument* document, NSUInteger saveType) {
    _registry->appendXML(document);
    if (_namedStyleList->countOfNamedStyles() > 0)
        _namedStyleList->appendXML_saveType(document, saveType);
}

void RKStyleContext::invalidate() {
    // Posted before anything is dropped, so observers can still reach the registry, the list and
    // the owner.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(RKStyleContextWillInvalidateNotification, this);
    // The list may hold the last reference to this context, and letting go of it below would
    // otherwise destroy the object in the middle of this method.
    Ref<RKStyleContext> keptAlive = this;
    if (_namedStyleList)
        _namedStyleList->invalidate();
    _invalidated = true;
    _registry = nullptr;
    _namedStyleList = nullptr;
    _undoManager = nullptr;
    // This also empties an identifier registry that the caller passed in, so one that is still
    // needed elsewhere should not be shared with a context.
    if (_identifierRegistry)
        _identifierRegistry->clearRegistrations();
    _identifierRegistry = nullptr;
}

NSObject* RKStyleContext::owner() const { return _namedStyleList ? _namedStyleList->owner() : nullptr; }

bool RKStyleContext::allowUserEdits() {
    return _dataSource ? _dataSource->styleContextShouldAllowUserEdits(this) : true;
}

void RKStyleContext::setApplicationDefinedStyleDataSource(RKStyleContextApplicationDefinedStyleDataSource* dataSource) {
    if (dataSource == _dataSource)
        return;
    _dataSource = dataSource;
    // The data source itself is a plain pointer; the object it names is held here for as long as
    // it is set.
    _dataSourceObject = dataSource ? dataSource->dataSourceObject() : nullptr;
    reloadApplicationDefinedStyles();
}

void RKStyleContext::reloadApplicationDefinedStyles() {
    NSNotificationCenter::defaultCenter()->postNotificationName_object(
        RKStyleContextApplicationDefinedStylesChangedNotification, this);
}
