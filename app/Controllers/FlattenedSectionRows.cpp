// The row objects of flattened sections.
#include "app/Controllers/FlattenedSectionEmptyRow.h"
#include "app/Controllers/FlattenedSectionFooterRow.h"
#include "app/Controllers/OutlineNode.h"
#include "platform/Foundation/KeyValueCoding.h"

// FlattenedSection has its rows' identifiers read by key, as "persistentIdentifier", so both row
// classes must register the property under exactly that name.
VORN_DEFINE_CLASS(FlattenedSectionEmptyRow, TQObject)
VORN_PROPERTIES(FlattenedSectionEmptyRow,
                VORN_PROPERTY(persistentIdentifier, &FlattenedSectionEmptyRow::persistentIdentifier,
                              &FlattenedSectionEmptyRow::setPersistentIdentifier),
                VORN_READONLY_PROPERTY(rowHeight, &FlattenedSectionEmptyRow::rowHeight))
VORN_DEFINE_CLASS(FlattenedSectionFooterRow, TQObject)
VORN_PROPERTIES(FlattenedSectionFooterRow,
                VORN_READONLY_PROPERTY(persistentIdentifier, &FlattenedSectionFooterRow::persistentIdentifier),
                VORN_READONLY_PROPERTY(isFolder, &FlattenedSectionFooterRow::isFolder),
                VORN_READONLY_PROPERTY(isCap, &FlattenedSectionFooterRow::isCap),
                VORN_READONLY_PROPERTY(indent, &FlattenedSectionFooterRow::indent),
                VORN_READONLY_PROPERTY(outlineNode, &FlattenedSectionFooterRow::outlineNode),
                VORN_READONLY_PROPERTY(rowHeight, &FlattenedSectionFooterRow::rowHeight))

namespace {

// Puts nothing between the two parts: each suffix brings its own leading blank.
Ref<NSString> withSuffix(NSString* identifier, NSString* suffix) {
    return NSString::stringWithFormat(NS("%@%@"), identifier, suffix);
}

}  // namespace

// The identifier depends on the owner's alone, so the rows that two builds make for one owner are
// different objects with equal identifiers, and a comparison can match them.
Ref<FlattenedSectionEmptyRow> FlattenedSectionEmptyRow::emptyRowForPersistentIdentifier(NSString* ownerIdentifier) {
    Ref<FlattenedSectionEmptyRow> row = make<FlattenedSectionEmptyRow>();
    row->_persistentIdentifier = withSuffix(ownerIdentifier, NS(" [empty row]"));
    return row;
}

void FlattenedSectionEmptyRow::setPersistentIdentifier(NSString* identifier) {
    // The copy keeps the row's identifier fixed if the caller passed a mutable string and changes
    // it later. Null clears the identifier.
    _persistentIdentifier = identifier ? cast<NSString>(identifier->copy()) : nullptr;
}

// Answers the identifier without a row at hand; the footer factory uses it too, so the two cannot
// drift apart.
Ref<NSString> FlattenedSectionFooterRow::footerRowIdentifierForParentIdentifier(NSString* parentIdentifier) {
    return withSuffix(parentIdentifier, NS(" [footer row]"));
}

// Both factories end here. The identifier must arrive with its suffix already on it, and the cap
// flag is not checked against that suffix, so a caller has to pass the two in agreement. The flag
// also decides rowHeight.
Ref<FlattenedSectionFooterRow> FlattenedSectionFooterRow::rowFor(OutlineNode* node, NSString* identifier, bool folder,
                                                                 bool cap, NSInteger indent) {
    Ref<FlattenedSectionFooterRow> row = make<FlattenedSectionFooterRow>();
    row->_persistentIdentifier = identifier;
    row->_isFolder = folder;
    row->_isCap = cap;
    row->_indent = indent;
    row->_outlineNode = node;
    return row;
}

Ref<FlattenedSectionFooterRow> FlattenedSectionFooterRow::footerRowForOutlineNode_parentIdentifier_folder_indent(
    OutlineNode* node, NSString* parentIdentifier, bool folder, NSInteger indent) {
    // The identifier comes from the parentIdentifier passed in and is not read from the node, so
    // the caller answers for the two belonging together.
    return rowFor(node, footerRowIdentifierForParentIdentifier(parentIdentifier), folder, false, indent);
}

Ref<FlattenedSectionFooterRow> FlattenedSectionFooterRow::capRowForOutlineNode_parentIdentifier_folder_indent(
    OutlineNode* node, NSString* parentIdentifier, bool folder, NSInteger indent) {
    // For a parent "abc" this row is "abc [cap row]", 8 points high, and the footer is "abc
    // [footer row]", 26 points high, so the two rows of one node can stand in the same list
    // without sharing an identifier.
    return rowFor(node, withSuffix(parentIdentifier, NS(" [cap row]")), folder, true, indent);
}
