#pragma once
// A pasteboard: a list of items, each a dictionary from type name to a value (NSData, an NSString
// for text types or an NSURL), kept in memory. Writers replace all items at once; readers look at
// the first item. Used on the main thread.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

// The types under which text may stand.
NSArray* UIPasteboardTypeListString();

class UIPasteboard : public NSObject {
    VORN_DECLARE_CLASS(UIPasteboard)
public:
    // The pasteboard that copy and paste commands share.
    static UIPasteboard* generalPasteboard();

    NSArray* items() const { return _items; }
    // Replaces every item; null empties the pasteboard.
    void setItems(NSArray* items);
    NSInteger numberOfItems() const { return static_cast<NSInteger>(_items->count()); }
    // Changes each time the items are replaced.
    NSInteger changeCount() const { return _changeCount; }

    // The first item's types; empty when there is no item.
    Ref<NSArray> pasteboardTypes() const;
    // Whether the first item has any of the types.
    bool containsPasteboardTypes(NSArray* types) const;
    // The first item's value for the type as bytes (text and URLs as UTF-8); null when it has none.
    Ref<NSData> dataForPasteboardType(NSString* type) const;
    // The first item's text under one of the string types; null when it has none.
    Ref<NSString> string() const;
    // One item holding the text as "public.utf8-plain-text".
    void setString(NSString* string);

private:
    NSDictionary* firstItem() const;

    Ref<NSArray> _items = NSArray::array();
    NSInteger _changeCount = 0;
};
