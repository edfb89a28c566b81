#pragma once
// The ordered named styles of a style context: names not yet taken for new styles, insertion,
// removal, moves and replacement with undo and change notices for "namedStyles", display orders
// kept equal to the positions, and the "named-styles" element, read optionally as a merge into
// the styles present.
#include <vector>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSDictionary.h"
#include "styled-text/Style/RKNamedStyle.h"

class RKNamedStyleList : public TQObject {
    VORN_DECLARE_CLASS(RKNamedStyleList)
public:
    // A class that is not RKNamedStyle or a subclass makes RKNamedStyle.
    RKNamedStyleList(RKStyleContext* context, NSObject* owner, NSString* containerKey, Class* namedStyleClass);

    // Unregisters, detaches and invalidates every style; the list is empty afterwards.
    void invalidate();

    RKStyleContext* context() const { return _context; }
    NSObject* owner() const { return _owner; }
    NSString* containerKey() const { return _containerKey; }
    Class* namedStyleClass() const { return _namedStyleClass; }
    const std::vector<Ref<RKNamedStyle>>& namedStyles() const { return _namedStyles; }
    RKNamedStyle* styleNamed(NSString* name) const;
    RKNamedStyle* styleWithUniqueIdentifier(NSString* identifier) const;
    // The name (or "New Style") when free, else the first free pattern ("New Style %d") with 1, 2, ...
    Ref<NSString> copyAvailableName_pattern(NSString* name, NSString* pattern) const;

    Ref<RKNamedStyle> addNamedStyle_identifier_insert_atIndex(NSString* name, NSString* identifier, bool insert,
                                                          NSUInteger index);
    Ref<RKNamedStyle> addNamedStyle_identifier(NSString* name, NSString* identifier) {
        return addNamedStyle_identifier_insert_atIndex(name, identifier, true, countOfNamedStyles());
    }
    Ref<RKNamedStyle> addNamedStyle_pattern_identifier_insert_atIndex(NSString* name, NSString* pattern,
                                                                  NSString* identifier, bool insert, NSUInteger index);
    Ref<RKNamedStyle> addNamedStyle_pattern(NSString* name, NSString* pattern) {
        return addNamedStyle_pattern_identifier_insert_atIndex(name, pattern, nullptr, true, countOfNamedStyles());
    }
    Ref<RKNamedStyle> addNamedStyle(NSString* name) { return addNamedStyle_pattern(name, nullptr); }
    Ref<RKNamedStyle> addNamedStyle() { return addNamedStyle(nullptr); }
    // By identity; a style not in the list is ignored.
    void removeNamedStyle(RKNamedStyle* style);
    // The index counts in the list without the style. Raises NSInvalidArgumentException for a
    // style not in the list.
    void moveNamedStyle_toIndex(RKNamedStyle* style, NSUInteger index);

    NSUInteger countOfNamedStyles() const { return NSUIntegerFromSize(_namedStyles.size()); }
    RKNamedStyle* valueInNamedStylesAtIndex(NSUInteger index) const;
    RKNamedStyle* valueInNamedStylesWithUniqueID(NSString* identifier) const { return styleWithUniqueIdentifier(identifier); }
    RKNamedStyle* valueInNamedStylesWithName(NSString* name) const { return styleNamed(name); }
    // Raises NSInvalidArgumentException for a style already present; ignores one without a name.
    void insertInNamedStyles_atIndex(RKNamedStyle* style, NSUInteger index);
    void removeFromNamedStylesAtIndex(NSUInteger index);
    void replaceInNamedStyles_atIndex(RKNamedStyle* style, NSUInteger index);

    // The document's set of named styles already written to it.
    static bool hasWrittenStyle_toDocument(RKNamedStyle* style, TQXMLDocument* document);
    static void wroteStyle_toDocument(RKNamedStyle* style, TQXMLDocument* document);
    static NSString* xmlElementName() { return NS("named-styles"); }
    // Every style after the styles it inherits, each once.
    static void appendXML_forNamedStyles_fromNamedStyleList_saveType(TQXMLDocument* document,
                                                                    const std::vector<Ref<RKNamedStyle>>& styles,
                                                                    RKNamedStyleList* list, NSUInteger saveType);
    void appendXML_saveType(TQXMLDocument* document, NSUInteger saveType);
    // The styles read or, when merging, matched by name, in archive order. Raises
    // NSInvalidArgumentException for another element; a style that fails to read is skipped.
    std::vector<Ref<RKNamedStyle>> readFromXML_isMerging(TQXMLCursor* cursor, bool merging);
    // Archived identifier to the identifier of the existing style, from the latest read; null
    // when it matched no archived style that had an identifier.
    NSDictionary* namedStyleIdentifierMappingForLastMerge() const { return _namedStyleIdentifierMappingForLastMerge; }

    void _insertStyle_atIndex_identifier(RKNamedStyle* style, NSUInteger index, NSString* identifier);
    void _precedenceChanged();

private:
    static void _appendXML_forNamedStyle_fromNamedStyleList_saveType(TQXMLDocument* document, RKNamedStyle* style,
                                                                     RKNamedStyleList* list, NSUInteger saveType);
    NSUInteger indexOfStyle(RKNamedStyle* style) const;
    void registerUndo(const std::function<void(RKNamedStyleList*)>& action);
    // Reads one "named-style" element that the cursor has opened; adds to the answer.
    void readNamedStyle(TQXMLCursor* cursor, bool merging, NSUInteger existingCount, bool& announced,
                        std::vector<Ref<RKNamedStyle>>& answer, Ref<NSMutableDictionary>& mapping);

    Ref<RKStyleContext> _context;
    Class* _namedStyleClass;
    std::vector<Ref<RKNamedStyle>> _namedStyles;
    NSObject* _owner;
    Ref<NSString> _containerKey;
    Ref<NSDictionary> _namedStyleIdentifierMappingForLastMerge;
};
