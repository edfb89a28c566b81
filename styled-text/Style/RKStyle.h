#pragma once
// A set of attribute values plus two ordered lists of other styles from which it takes every
// value it does not define itself: inherited named styles, which the user applies, and cascade
// styles, which the style's owner puts underneath it. A look-up walks this graph in a fixed
// order (the lookup walk below) and falls back to the attribute's registered default.
//
// Every style belongs to one style context, which supplies the attribute registry and the undo
// manager, and every change of a style runs through the change traversal (performChange), which
// tells the listeners of the style and of every style that depends on it.
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Base/TQObject.h"
#include "foundation/DataStructures/TQMutableKnownKeyDictionary.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSSet.h"
#include "styled-text/Style/RKStyleListener.h"
#include "styled-text/Text/YJIInspection.h"

class NSUndoManager;
class RKNamedStyle;
class RKStyleAttribute;
class RKStyleAttributeRegistry;
class RKStyleContext;
class TQXMLCursor;
class TQXMLDocument;
class WJFontDescriptor;
class WJMutableParagraphStyle;
class WJParagraphStyle;

// What a walk's function answers for the style it was given.
enum RKStyleWalkAnswer : uint32_t {
    RKStyleWalkContinue = 0,
    // Do not visit the styles associated with the one just visited.
    RKStyleWalkSkip = 1,
    RKStyleWalkStop = 2,
};
using RKStyleWalkFunction = RKStyleWalkAnswer (*)(RKStyle* style, void* context);

enum RKStyleComparison : uint32_t {
    // Keep what the two styles share.
    RKStyleKeepShared = 0,
    // Remove what the two styles share.
    RKStyleRemoveShared = 1,
};

class RKStyle : public TQObject, public RKStyleListener, public YJIFontInspection, public YJIParagraphInspection {
    VORN_DECLARE_CLASS(RKStyle)
public:
    RKStyle();
    ~RKStyle() override;
    // initWithContext:cascadeStyles: the new style listens to each cascade style, which is not
    // checked as setCascadeStyles checks it.
    static Ref<RKStyle> styleWithContext(RKStyleContext* context, NSArray* cascadeStyles = nullptr);
    void initWithContext_cascadeStyles(RKStyleContext* context, NSArray* cascadeStyles);

    RKStyleContext* context() const { return _context; }
    RKStyleAttributeRegistry* registry() const;
    // The context's undo manager while undo is enabled on this style.
    NSUndoManager* undoManager() const;
    void enableUndo() { _undoEnabled = true; }
    void disableUndo() { _undoEnabled = false; }
    bool isUndoEnabled() const { return _undoEnabled; }
    void setAllowsRedundantValues(bool allows) { _allowsRedundantValues = allows; }
    bool allowsRedundantValues() const { return _allowsRedundantValues; }
    // The owner is also one of the listeners, and is not owned.
    void setOwner_containerKey(NSObject* owner, NSString* containerKey);
    NSObject* owner() const { return _owner; }
    NSString* containerKey() const { return _ownerContainerKey; }
    virtual void setSelectionRelativeName(NSString* name);
    virtual NSString* selectionRelativeName() const { return _selectionRelativeName; }
    Ref<NSString> shortDescription() override;
    Ref<NSMutableDictionary> debugDictionary() override;

    // Values.
    NSObject* localValueForAttributeKey(NSObject* key) const;
    // The first local value in lookup order, else the registered default. Raises
    // NSInternalInconsistencyException for a key the registry does not know.
    NSObject* valueForAttributeKey(NSObject* key);
    NSObject* valueForAttribute(RKStyleAttribute* attribute);
    // The first style in lookup order, this one included (or not), with a local value for the key.
    RKStyle* styleDefiningAttributeKey(NSObject* key);
    RKStyle* associatedStyleDefiningAttributeKey(NSObject* key);
    // Sets or, with null, removes a local value, validated, and dropped when it equals the value
    // the style would get anyway (unless redundant values are allowed). Answers whether the
    // style changed. Raises NSInternalInconsistencyException for a value of an unregistered key.
    bool setValue_forAttributeKey(NSObject* value, NSObject* key);
    bool setValue_forAttribute(NSObject* value, RKStyleAttribute* attribute);
    // From the last key to the first.
    void removeValuesForKeys(NSArray* keys);
    bool hasLocallyDefinedAttributeKeys() const;
    Ref<NSArray> copyLocallyDefinedAttributeKeys() const;
    // No local values and no inherited styles.
    bool isEmpty() const;
    // The keys with a local value here or in any style the lookup walk reaches.
    Ref<NSSet> nonDefaultAttributeKeys();
    Ref<TQMutableKnownKeyDictionary> copyEffectiveAttributeValues() { return copyEffectiveAttributeValuesIncludingDefaultValues(true); }
    Ref<TQMutableKnownKeyDictionary> copyEffectiveAttributeValuesIncludingDefaultValues(bool includeDefaults);
    // Each registered key's effective value, defaults included, by slot of the key template and
    // unretained: what copyEffectiveAttributeValues holds, for a caller that only reads the values
    // and needs no dictionary made of them. Raises NSInvalidArgumentException when the values are
    // kept over another template.
    void effectiveAttributeValueSlots(TQKnownKeyDictionaryTemplate* keyTemplate, std::vector<NSObject*>& slots);

    static bool setValue_forAttribute_inStyles(NSObject* value, RKStyleAttribute* attribute, NSArray* styles);
    // The distinct effective values in order of first occurrence; null for no styles.
    static Ref<NSArray> valuesForAttribute_inStyles(RKStyleAttribute* attribute, NSArray* styles);
    static bool setEnumValue_forAttribute_inStyles(int32_t value, RKStyleAttribute* attribute, NSArray* styles);
    static std::vector<int32_t> enumValuesForAttribute_inStyles(RKStyleAttribute* attribute, NSArray* styles);

    // Links.
    const std::vector<Ref<RKStyle>>& cascadeStyles() const { return _cascadeStyles; }
    void setCascadeStyles(NSArray* styles);
    void setCascadeStyle(RKStyle* style);
    // In ascending display order.
    const std::vector<Ref<RKNamedStyle>>& inheritedStyles() const { return _inheritedStyles; }
    Ref<NSArray> inheritedStylesArray() const;
    void setInheritedStyles(NSArray* styles);
    NSUInteger countOfInheritedStyles() const { return NSUIntegerFromSize(_inheritedStyles.size()); }
    RKNamedStyle* valueInInheritedStylesAtIndex(NSUInteger index) const;
    RKNamedStyle* valueInInheritedStylesWithUniqueID(NSString* identifier) const;
    RKNamedStyle* valueInInheritedStylesWithName(NSString* name) const;
    void replaceInInheritedStyles_atIndex(NSObject* style, NSUInteger index);
    void insertInInheritedStyles_atIndex(NSObject* style, NSUInteger index);
    void removeFromInheritedStylesAtIndex(NSUInteger index);
    void addInheritedStyle(NSObject* style);
    void removeInheritedStyle(NSObject* style);
    void moveValueInInheritedStyles_toIndex(NSObject* style, NSUInteger index);
    // Only the key "inheritedStyles".
    void addObjects_toPropertyWithKey(NSArray* objects, NSString* key);
    void insertObjects_inPropertyWithKey_atIndex(NSArray* objects, NSString* key, NSUInteger index);
    void removeObjects_fromPropertyWithKey(NSArray* objects, NSString* key);
    // Whether the association rules allow linking the style.
    bool canAssociateStyle(RKStyle* style);
    bool cascadesOrInheritesFromStyle(RKStyle* style);
    bool isInfluencedByStyle(RKStyle* style);
    bool isInfluencedByAnyOfStyles(NSSet* styles);

    // The lookup walk: the root when included; then each inherited style from the last to the
    // first, and after it (when recursive and not skipped) the styles behind it; then the cascade
    // styles likewise. A style reached along several paths is visited once, at its first visit,
    // so shared ancestors cost nothing more and the first holder of a value still wins. Answers
    // false when stopped.
    bool iterateAssociatedStyles_includeRoot_recursively_context(RKStyleWalkFunction function, bool includeRoot,
                                                                 bool recursively, void* context);
    bool iterateAssociatedStylesIncludingRoot_recursively_with(bool includeRoot, bool recursively,
                                                               const std::function<RKStyleWalkAnswer(RKStyle*)>& visit);
    bool iterateStyles(const std::function<RKStyleWalkAnswer(RKStyle*)>& visit) {
        return iterateAssociatedStylesIncludingRoot_recursively_with(true, true, visit);
    }

    // Bulk operations.
    bool setStyle(RKStyle* style) { return setStyle_ignoringInternalAttributes(style, false); }
    bool setStyle_ignoringInternalAttributes(RKStyle* style, bool ignoreInternal);
    bool mergeStyle(RKStyle* style) { return mergeStyle_onlyMissing_onlyLocal(style, false, true); }
    bool mergeStyle_onlyMissing_onlyLocal(RKStyle* style, bool onlyMissing, bool onlyLocal);
    bool hasLocalAttributesValuesEqualToStyle(RKStyle* style);
    void removeRedundantValues();
    void removeLocallyDefinedAttributes();
    void removeLocallyDefinedAttributesAndInheritedNamedStyles();
    void removeLocalInternalValues();
    void removeAttributesBasedOnStyle_comparison(RKStyle* style, uint32_t comparison);

    // Listeners and changes.
    void addListener(NSObject* listener);
    void removeListener(NSObject* listener);
    bool hasListeners() const { return _listener.object || _listenerArray; }
    // A snapshot of the listeners, in list order.
    std::vector<RKStyleListener*> listeners() const;
    bool hasListenerArray() const { return static_cast<bool>(_listenerArray); }
    // Calls the function for each listener in list order, over the list itself: the function
    // must not add or remove listeners of this style.
    template <class Function>
    void forEachListener(Function&& function) const {
        if (_listenerArray) {
            for (const ListenerEntry& entry : *_listenerArray)
                function(entry.listener);
        } else if (_listener.listener) {
            function(_listener.listener);
        }
    }
    void disableChangeNotifications() { ++_changeNotificationDisableCount; }
    void enableChangeNotifications() {
        if (_changeNotificationDisableCount > 0)
            --_changeNotificationDisableCount;
    }
    uint32_t changeNotificationDisableCount() const { return _changeNotificationDisableCount; }
    bool isInChange() const { return _inChange; }
    // The style's change record in the running traversal, if it has listeners.
    RKStyleChange* _changeInTraversal() const { return _changeRecord; }
    // The end of a traversal, however it ends: no mark, and the record of an outer traversal
    // back, if one was running.
    void _endTraversal(Ref<RKStyleChange> outerRecord);
    // Runs the action as a change of the kind: every dependent style and listener is told before
    // and after, in dependency order; while notifications are disabled or the style already takes
    // part in a change, the action runs alone.
    void performChange_withAction(uint32_t kind, const std::function<void()>& action);
    void namedStyleWillBeRemoved(RKNamedStyle* style) override;
    void namedStylesPrecedenceChanged() override;
    void _postNamedStyleRemovalToListeners();

    // Text attributes (RKStyleTextAttributes.cpp). A style keeps fonts and paragraphs as separate
    // values; the text system wants whole font descriptors and paragraph styles.
    //
    // Whether the style itself holds a font value other than the size.
    bool hasLocallyDefinedFontDescriptorAttributeKeys() const;
    // The effective font values, each clamped to its attribute's extent.
    Ref<WJFontDescriptor> newFontDescriptor();
    // Each value through setValue_forAttributeKey, so that one equal to the inherited is not kept.
    void setFontDescriptor(WJFontDescriptor* descriptor);
    // Clamped to the extent; a size that is not a number reads as the default.
    float fontSize();
    void setFontSize(float size);
    // The default paragraph style with the effective values; the style keeps the tail indent
    // with the opposite sign.
    Ref<WJMutableParagraphStyle> newParagraphStyle();
    // Every value clamped to its extent, then the redundant ones removed.
    void setParagraphStyle(WJParagraphStyle* paragraphStyle);
    static Ref<NSString> stringForTabStops(NSArray* tabStops);
    static Ref<NSArray> tabStopsForString(NSString* string);
    // A style of this one's effective values as they are now, with no links.
    Ref<RKStyle> newFlattenedStyle();
    // The text attributes of the style, none while it takes part in a change.
    NSDictionary* cachedTextAttributes() const { return _inChange ? nullptr : _cachedTextAttributes.get(); }
    void setCachedTextAttributes(NSDictionary* attributes);
    // The style whose cached text attributes this one shares: itself, unless it adds nothing to
    // cascade styles that all share one.
    RKStyle* styleForTextAttributeCaching();

    // Inspection by the inspectors' font and paragraph slices (RKStyleInspection.cpp); the slice
    // that asks makes no difference. Underline and strikethrough travel as the values of their
    // attributes' enum tables: an unknown name reads as the table's default, and a value the
    // table does not hold raises there.
    Ref<WJFontDescriptor> fontDescriptorForInspectorSlice(YJIInspectorSlice* slice) override;
    void setFontDescriptor_fromInspectorSlice(WJFontDescriptor* descriptor, YJIInspectorSlice* slice) override;
    float fontSizeForInspectorSlice(YJIInspectorSlice* slice) override;
    void setFontSize_fromInspectorSlice(float size, YJIInspectorSlice* slice) override;
    NSInteger underlineStyleForInspectorSlice(YJIInspectorSlice* slice) override;
    void setUnderlineStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice* slice) override;
    NSInteger strikethroughStyleForInspectorSlice(YJIInspectorSlice* slice) override;
    void setStrikethroughStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice* slice) override;
    Ref<WJParagraphStyle> paragraphStyleForInspectorSlice(YJIInspectorSlice* slice) override;
    void setParagraphStyle_fromInspectorSlice(WJParagraphStyle* style, YJIInspectorSlice* slice) override;

    // Archives.
    static NSString* xmlElementName() { return NS("style"); }
    void appendXML(TQXMLDocument* document) { appendXML_referencedAttributes(document, nullptr); }
    // With a set pointer, the attributes whose values were written are added to the set (made
    // when the pointer holds none).
    void appendXML_referencedAttributes(TQXMLDocument* document, Ref<NSMutableSet>* referencedAttributes);
    // initFromXML:context:cascadeStyles:allowRedundantValues:referencedAttributes:, the cursor
    // opened into a "style" element, which it stays in. Raises NSInvalidArgumentException for
    // another element.
    static Ref<RKStyle> styleFromXML(TQXMLCursor* cursor, RKStyleContext* context, NSArray* cascadeStyles,
                                     bool allowRedundantValues = false, NSMutableSet* referencedAttributes = nullptr);
    Ref<NSMutableDictionary> newPropertyListRepresentationIncludingInheritedStyles(bool includeInherited);
    // initWithPropertyListRepresentation:context:cascadeStyles:allowRedundantValues:
    static Ref<RKStyle> styleWithPropertyListRepresentation(NSDictionary* propertyList, RKStyleContext* context,
                                                            NSArray* cascadeStyles, bool allowRedundantValues);
    // ...:inheritedStyles:allowRedundantValues:
    static Ref<RKStyle> styleWithPropertyListRepresentation_inheritedStyles(NSDictionary* propertyList,
                                                                            RKStyleContext* context,
                                                                            NSArray* cascadeStyles,
                                                                            NSArray* inheritedStyles,
                                                                            bool allowRedundantValues);

    // The traversal's steps as a style takes them.
    void style_willChange(RKStyle*, uint32_t) override {}
    void style_didChange(RKStyle*, RKStyleChange*) override {}
    void _style_prepareForChange(RKStyle* origin, RKStyleTraversal& traversal) override;
    void _addedToOrderedListenerTraversal(RKStyleTraversal& traversal) override;
    void _sendWillToNonStyleListeners(RKStyleTraversal& traversal) override;
    void _finalizeChange(RKStyleTraversal& traversal) override;
    void _sendDidToNonStyleListeners(RKStyleTraversal& traversal) override;
    void _style_willChange(RKStyle*, RKStyleTraversal&) override {}
    void _style_didChange(RKStyle*, RKStyleTraversal&) override {}
    NSObject* listenerObject() override { return this; }

protected:
    // Reads the body of a "style" element into this new style (the cursor inside it).
    void _readFromXML(TQXMLCursor* cursor, NSMutableSet* referencedAttributes);

private:
    struct ListenerEntry {
        NSObject* object;
        RKStyleListener* listener;
    };

    bool _setValue_key_discardDuplicateValues(NSObject* value, NSObject* key, bool discardDuplicates);
    // Raises for a style that the association rules do not allow.
    void checkAssociation(RKStyle* style);
    bool associationProblem(RKStyle* style, bool raise);
    void replaceInheritedStyles(const std::vector<Ref<RKNamedStyle>>& styles);
    void setInheritedStylesFromVector(std::vector<id> styles);
    NSObject* inheritedValueForKey(NSObject* key);
    void storeLocalValue(NSObject* value, NSObject* key);
    TQMutableKnownKeyDictionary* values();
    // The registry's keys, in its template's order.
    const std::vector<id>& registeredKeys() const;
    // Removes the listener when present; answers whether it was.
    bool detachListener(NSObject* listener);

    Ref<RKStyleContext> _context;
    Ref<TQMutableKnownKeyDictionary> _values;
    std::vector<Ref<RKNamedStyle>> _inheritedStyles;
    std::vector<Ref<RKStyle>> _cascadeStyles;
    // One listener, or an array of two or more ordered by address.
    ListenerEntry _listener{nullptr, nullptr};
    std::unique_ptr<std::vector<ListenerEntry>> _listenerArray;
    Ref<NSString> _selectionRelativeName;
    NSObject* _owner = nullptr;
    Ref<NSString> _ownerContainerKey;
    bool _undoEnabled = false;
    bool _allowsRedundantValues = false;
    bool _inChange = false;
    uint32_t _changeNotificationDisableCount = 0;
    Ref<RKStyleChange> _changeRecord;
    Ref<NSDictionary> _cachedTextAttributes;
};

// Whether the key is one of the six font keys, which the text takes through the font.
bool RKIsFontAttributeKey(NSObject* key);

// Sends each listener of the style the message (a callable given the listener), over a snapshot
// so that listeners may come and go meanwhile. A single listener is its own snapshot.
template <class Message>
void RKStyleSendToListeners(RKStyle* style, Message&& message) {
    if (!style->hasListenerArray()) {
        style->forEachListener(message);
        return;
    }
    for (RKStyleListener* listener : style->listeners())
        message(listener);
}
// Sets each named style's display order to its position in the list.
void RKRenumberNamedStyles(const std::vector<Ref<RKNamedStyle>>& styles);
