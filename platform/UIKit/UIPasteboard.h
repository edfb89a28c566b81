#pragma once
// A pasteboard: a list of items, each a dictionary from type name to a value (NSData, an NSString
// for text types or an NSURL), kept in memory. Writers replace or add items; readers look at the
// first item. Used on the main thread.
//
// The general pasteboard may be joined to the desktop's clipboard (UIPasteboardSystemClipboard):
// plain text written here is offered there, and text the clipboard holds from another program
// becomes the pasteboard's one item when it is next read. That text is outside input: invalid
// UTF-8 becomes U+FFFD, and more than MaximumSystemTextBytes of it is refused (the pasteboard
// keeps what it had).
#include <optional>
#include <string>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

class NSURL;
class UIImage;

inline NSString* const UIPasteboardNameGeneral = NS("com.apple.UIKit.pboard.general");
inline NSString* const UIPasteboardTypePlainText = NS("public.utf8-plain-text");
inline NSString* const UIPasteboardTypeURL = NS("public.url");
inline NSString* const UIPasteboardTypePNG = NS("public.png");
inline NSString* const UIPasteboardTypeJPEG = NS("public.jpeg");

// The types under which text, URLs and images may stand.
NSArray* UIPasteboardTypeListString();
NSArray* UIPasteboardTypeListURL();
NSArray* UIPasteboardTypeListImage();

// The desktop's clipboard, as a host reaches it.
class UIPasteboardSystemClipboard {
public:
    virtual ~UIPasteboardSystemClipboard() = default;
    // The clipboard's text as bytes, or none when it holds no text.
    virtual std::optional<std::string> text() = 0;
    virtual void setText(const std::string& utf8) = 0;
};

class UIPasteboard : public NSObject {
    VORN_DECLARE_CLASS(UIPasteboard)
public:
    static constexpr size_t MaximumSystemTextBytes = 16 * 1024 * 1024;

    // The pasteboard that copy and paste commands share.
    static UIPasteboard* generalPasteboard();
    // Joins the general pasteboard to the desktop's clipboard; null parts them. Not held.
    static void setSystemClipboard(UIPasteboardSystemClipboard* clipboard);
    static UIPasteboardSystemClipboard* systemClipboard();

    NSArray* items();
    // Replaces every item; null empties the pasteboard.
    void setItems(NSArray* items);
    // Adds the items after those there.
    void addItems(NSArray* items);
    NSInteger numberOfItems() { return static_cast<NSInteger>(items()->count()); }
    // Changes each time the items are replaced.
    NSInteger changeCount();

    // The first item's types; empty when there is no item.
    Ref<NSArray> pasteboardTypes();
    // Whether the first item has any of the types.
    bool containsPasteboardTypes(NSArray* types);
    // The first item's value for the type as bytes (text and URLs as UTF-8); null when it has none.
    Ref<NSData> dataForPasteboardType(NSString* type);
    // One item holding the bytes under the type.
    void setData_forPasteboardType(NSData* data, NSString* type);
    // The first item's text under one of the string types; null when it has none.
    Ref<NSString> string();
    // One item holding the text as "public.utf8-plain-text".
    void setString(NSString* string);
    // The first item's URL, or null.
    Ref<NSURL> URL();
    void setURL(NSURL* url);
    // The first item's image from its PNG or JPEG bytes, or null.
    Ref<UIImage> image();
    // One item holding the image as PNG.
    void setImage(UIImage* image);

private:
    NSDictionary* firstItem();
    void replaceItems(Ref<NSArray> items);
    // Takes in text another program put on the desktop's clipboard since it was last looked at.
    void takeSystemClipboard();
    void offerToSystemClipboard();

    Ref<NSArray> _items = NSArray::array();
    NSInteger _changeCount = 0;
    bool _general = false;
    // The clipboard's text as last written or taken in, to see when another program changed it.
    std::optional<std::string> _systemText;
};
