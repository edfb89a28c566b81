/*
 * Holds a list of items, read as dictionaries from type to value, and links the general pasteboard
 * to a system clipboard that carries only text. Reads go through items() or changeCount(), which
 * first take in new outside text; writes go through replaceItems, which counts the change and then
 * offers text to the clipboard. _systemText holds the text last exchanged, and so tells news from
 * what is already known.
 */
#include "platform/UIKit/UIPasteboard.h"

#include <string>

#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/OutsideText.h"
#include "platform/UIKit/UIImage.h"

VORN_DEFINE_CLASS(UIPasteboard, NSObject)

namespace {

// Returned by reference so that setSystemClipboard can assign it. The pointer is not owned: a
// clipboard must stay alive until another or null is set in its place.
UIPasteboardSystemClipboard*& sharedClipboard() {
    static UIPasteboardSystemClipboard* clipboard = nullptr;
    return clipboard;
}

Ref<NSData> utf8Data(NSString* text) {
    std::string utf8 = text->UTF8String();
    return NSData::dataWithBytes_length(utf8.data(), static_cast<NSUInteger>(utf8.size()));
}

Ref<NSArray> oneItem(NSObject* value, NSString* type) {
    return NSArray::arrayWithObject(NSDictionary::dictionaryWithObject_forKey(value, type));
}

}  // namespace

NSArray* UIPasteboardTypeListString() {
    // The leaked reference keeps the array alive for the whole process, so callers get a plain
    // pointer they need not release.
    static NSArray* const types =
        NSArray::arrayWithObjects({UIPasteboardTypePlainText, NS("public.text")}).leakRef();
    return types;
}

NSArray* UIPasteboardTypeListURL() {
    static NSArray* const types = NSArray::arrayWithObject(UIPasteboardTypeURL).leakRef();
    return types;
}

NSArray* UIPasteboardTypeListImage() {
    static NSArray* const types = NSArray::arrayWithObjects({UIPasteboardTypePNG, UIPasteboardTypeJPEG}).leakRef();
    return types;
}

UIPasteboard* UIPasteboard::generalPasteboard() {
    static Ref<UIPasteboard> shared = [] {
        Ref<UIPasteboard> pasteboard = make<UIPasteboard>();
        // Taking from and offering to the system clipboard do nothing on a pasteboard without this
        // flag.
        pasteboard->_general = true;
        return pasteboard;
    }();
    return shared.get();
}

UIPasteboardSystemClipboard* UIPasteboard::systemClipboard() { return sharedClipboard(); }

void UIPasteboard::setSystemClipboard(UIPasteboardSystemClipboard* clipboard) {
    sharedClipboard() = clipboard;
    // Forgetting the last exchange lets the new clipboard's text be taken even if it equals the
    // old one's.
    generalPasteboard()->_systemText.reset();
}

void UIPasteboard::takeSystemClipboard() {
    UIPasteboardSystemClipboard* clipboard = _general ? systemClipboard() : nullptr;
    if (!clipboard)
        return;
    std::optional<std::string> text = clipboard->text();
    // Known text must not replace the items. After setImage the clipboard may still hold an
    // earlier "abc"; since that was already exchanged, the image stays and the count does not
    // move.
    if (!text || text == _systemText)
        return;
    // Noted before the checks below, so text that is too long or cannot be converted is turned
    // down once, not converted again on each read. The items then stay as they were.
    _systemText = text;
    if (text->size() > MaximumSystemTextBytes)
        return;
    if (Ref<NSString> taken = vorn_uikit::stringFromOutsideUTF8(*text)) {
        _items = oneItem(taken.get(), UIPasteboardTypePlainText);
        ++_changeCount;
    }
}

void UIPasteboard::offerToSystemClipboard() {
    UIPasteboardSystemClipboard* clipboard = _general ? systemClipboard() : nullptr;
    if (!clipboard)
        return;
    Ref<NSString> text = string();
    // Contents without text, such as an image, leave the system clipboard as it is.
    if (!text)
        return;
    // Noted as exchanged before it goes out; otherwise the next read would take it back as new,
    // reduce the item to plain text and count another change.
    _systemText = text->UTF8String();
    clipboard->setText(*_systemText);
}

void UIPasteboard::replaceItems(Ref<NSArray> items) {
    _items = std::move(items);
    ++_changeCount;
    offerToSystemClipboard();
}

NSArray* UIPasteboard::items() {
    takeSystemClipboard();
    return _items.get();
}

NSInteger UIPasteboard::changeCount() {
    takeSystemClipboard();
    return _changeCount;
}

void UIPasteboard::setItems(NSArray* items) { replaceItems(items ? NSArray::arrayWithArray(items) : NSArray::array()); }

void UIPasteboard::addItems(NSArray* items) {
    // Existing items come first, so adding to a pasteboard that is not empty leaves its first item
    // in place, and that is the one the typed accessors read.
    Ref<NSMutableArray> all = NSMutableArray::arrayWithArray(this->items());
    if (items)
        for (const id& item : *items)
            all->addObject(item.get());
    replaceItems(all);
}

NSDictionary* UIPasteboard::firstItem() {
    NSArray* items = this->items();
    return items->count() > 0 ? cast<NSDictionary>(items->objectAtIndex(0)) : nullptr;
}

Ref<NSArray> UIPasteboard::pasteboardTypes() {
    NSDictionary* item = firstItem();
    return item ? item->allKeys() : NSArray::array();
}

bool UIPasteboard::containsPasteboardTypes(NSArray* types) {
    NSDictionary* item = firstItem();
    if (!item || !types)
        return false;
    for (const id& type : *types)
        if (item->objectForKey(type))
            return true;
    return false;
}

Ref<NSData> UIPasteboard::dataForPasteboardType(NSString* type) {
    NSDictionary* item = firstItem();
    NSObject* value = item ? item->objectForKey(type) : nullptr;
    // Data is answered as stored, while strings and URLs are turned into UTF-8 bytes; a value of
    // another class gives null.
    if (auto* data = cast<NSData>(value))
        return data;
    NSString* text = cast<NSString>(value);
    if (auto* url = cast<NSURL>(value))
        text = url->absoluteString();
    return text ? utf8Data(text) : nullptr;
}

void UIPasteboard::setData_forPasteboardType(NSData* data, NSString* type) {
    // A null argument leaves the contents alone, unlike setString, setURL and setImage, where null
    // empties the pasteboard.
    if (data && type)
        replaceItems(oneItem(data, type));
}

Ref<NSString> UIPasteboard::string() {
    NSDictionary* item = firstItem();
    if (!item)
        return nullptr;
    // Types are tried in list order, so plain text wins over "public.text". A value that is
    // neither string nor data passes the search on to the next type.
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
    replaceItems(string ? oneItem(string, UIPasteboardTypePlainText) : NSArray::array());
}

Ref<NSURL> UIPasteboard::URL() {
    NSDictionary* item = firstItem();
    NSObject* value = item ? item->objectForKey(UIPasteboardTypeURL) : nullptr;
    if (auto* url = cast<NSURL>(value))
        return url;
    if (auto* text = cast<NSString>(value))
        return NSURL::URLWithString(text);
    // A URL may also have been stored as bytes through setData_forPasteboardType; these are
    // decoded to text and then parsed.
    if (auto* data = cast<NSData>(value))
        if (Ref<NSString> text = NSString::stringWithUTF8String(
                std::string_view(reinterpret_cast<const char*>(data->bytes()), data->length())))
            return NSURL::URLWithString(text.get());
    return nullptr;
}

void UIPasteboard::setURL(NSURL* url) { replaceItems(url ? oneItem(url, UIPasteboardTypeURL) : NSArray::array()); }

Ref<UIImage> UIPasteboard::image() {
    // PNG is tried before JPEG, and data that does not decode falls through to the next type.
    for (const id& type : *UIPasteboardTypeListImage())
        if (Ref<NSData> data = dataForPasteboardType(cast<NSString>(type.get())))
            if (Ref<UIImage> image = UIImage::imageWithData(data.get()))
                return image;
    return nullptr;
}

void UIPasteboard::setImage(UIImage* image) {
    // Images are kept as PNG bytes, not as objects, so image() decodes them anew. If no bytes
    // result, the pasteboard is emptied.
    Ref<NSData> png = image ? UIImagePNGRepresentation(image) : nullptr;
    replaceItems(png ? oneItem(png.get(), UIPasteboardTypePNG) : NSArray::array());
}
