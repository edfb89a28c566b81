#include "platform/UIKit/UIPasteboard.h"

#include <string>

#include "platform/Foundation/NSURL.h"

VORN_DEFINE_CLASS(UIPasteboard, NSObject)

NSArray* UIPasteboardTypeListString() {
    static NSArray* const types =
        NSArray::arrayWithObjects({NS("public.utf8-plain-text"), NS("public.text")}).leakRef();
    return types;
}

UIPasteboard* UIPasteboard::generalPasteboard() {
    static Ref<UIPasteboard> shared = make<UIPasteboard>();
    return shared.get();
}

void UIPasteboard::setItems(NSArray* items) {
    _items = items ? NSArray::arrayWithArray(items) : NSArray::array();
    ++_changeCount;
}

NSDictionary* UIPasteboard::firstItem() const {
    return _items->count() > 0 ? cast<NSDictionary>(_items->objectAtIndex(0)) : nullptr;
}

Ref<NSArray> UIPasteboard::pasteboardTypes() const {
    NSDictionary* item = firstItem();
    return item ? item->allKeys() : NSArray::array();
}

bool UIPasteboard::containsPasteboardTypes(NSArray* types) const {
    NSDictionary* item = firstItem();
    if (!item || !types)
        return false;
    for (const id& type : *types)
        if (item->objectForKey(type))
            return true;
    return false;
}

Ref<NSData> UIPasteboard::dataForPasteboardType(NSString* type) const {
    NSDictionary* item = firstItem();
    NSObject* value = item ? item->objectForKey(type) : nullptr;
    if (auto* data = cast<NSData>(value))
        return data;
    NSString* text = cast<NSString>(value);
    if (auto* url = cast<NSURL>(value))
        text = url->absoluteString();
    if (text) {
        std::string utf8 = text->UTF8String();
        return NSData::dataWithBytes_length(utf8.data(), static_cast<NSUInteger>(utf8.size()));
    }
    return nullptr;
}

Ref<NSString> UIPasteboard::string() const {
    NSDictionary* item = firstItem();
    if (!item)
        return nullptr;
    for (const id& type : *UIPasteboardTypeListString()) {
        NSObject* value = item->objectForKey(type);
        if (auto* text = cast<NSString>(value))
            return text;
        if (auto* data = cast<NSData>(value))
            return NSString::stringWithUTF8String(
                std::string_view(reinterpret_cast<const char*>(data->bytes()), data->length()));
    }
    return nullptr;
}

void UIPasteboard::setString(NSString* string) {
    setItems(string ? NSArray::arrayWithObject(NSDictionary::dictionaryWithObject_forKey(string, NS("public.utf8-plain-text")))
                    : nullptr);
}
