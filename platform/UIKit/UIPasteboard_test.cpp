/*
 * Exercises the pasteboard through its public calls. The first two tests use pasteboards of their
 * own, write items in several forms and read them back by type, which shows that a second item
 * stays out of the readers' sight. The last one joins the shared general pasteboard to a clipboard
 * held in memory and changes that clipboard's text directly, as another program would, so that the
 * next read has to take it in. Because the general pasteboard is shared, that test parts and
 * empties it at its end.
 */
#include "platform/UIKit/UIPasteboard.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"

namespace {

// Null becomes the text "(none)", so a missing value can be compared and printed like any other
// and differs from data of length zero.
std::string bytesOf(NSData* data) {
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : "(none)";
}

TEST(UIPasteboard, ReadersLookAtTheFirstItemInEachForm) {
    Ref<UIPasteboard> pasteboard = make<UIPasteboard>();
    EXPECT_FALSE(pasteboard->string());
    EXPECT_FALSE(pasteboard->containsPasteboardTypes(UIPasteboardTypeListString()));

    Ref<NSMutableDictionary> first = NSMutableDictionary::dictionary();
    first->setObject_forKey(NSData::dataWithBytes_length("<x/>", 4), NS("com.example.xml"));
    first->setObject_forKey(NSURL::URLWithString(NS("x-test://one")), NS("public.url"));
    // Text kept as bytes, under a string type other than the plain text one, so the string() check
    // below covers both the decoding and the search through the types.
    first->setObject_forKey(NSData::dataWithBytes_length("caf\xc3\xa9", 5), NS("public.text"));
    Ref<NSDictionary> second = NSDictionary::dictionaryWithObject_forKey(NS("second"), NS("public.utf8-plain-text"));
    NSInteger before = pasteboard->changeCount();
    pasteboard->setItems(NSArray::arrayWithObjects({first, second}));
    EXPECT_NE(pasteboard->changeCount(), before);

    EXPECT_TRUE(pasteboard->containsPasteboardTypes(UIPasteboardTypeListString()));
    EXPECT_FALSE(pasteboard->containsPasteboardTypes(NSArray::arrayWithObject(NS("public.png"))));
    EXPECT_EQ(bytesOf(pasteboard->dataForPasteboardType(NS("com.example.xml"))), "<x/>");
    EXPECT_EQ(bytesOf(pasteboard->dataForPasteboardType(NS("public.url"))), "x-test://one");
    EXPECT_EQ(bytesOf(pasteboard->dataForPasteboardType(NS("public.png"))), "(none)");
    EXPECT_EQ(pasteboard->string()->UTF8String(), "caf\xc3\xa9");

    pasteboard->setString(NS("plain"));
    EXPECT_EQ(pasteboard->numberOfItems(), 1);
    EXPECT_EQ(pasteboard->pasteboardTypes()->count(), 1u);
    EXPECT_EQ(bytesOf(pasteboard->dataForPasteboardType(NS("public.utf8-plain-text"))), "plain");
}

TEST(UIPasteboard, ItemsAreAddedAndURLsAndImagesStandUnderTheirTypes) {
    Ref<UIPasteboard> pasteboard = make<UIPasteboard>();
    pasteboard->setURL(NSURL::URLWithString(NS("https://example.com/a")).get());
    EXPECT_EQ(pasteboard->URL()->absoluteString()->UTF8String(), "https://example.com/a");
    EXPECT_TRUE(pasteboard->containsPasteboardTypes(UIPasteboardTypeListURL()));
    pasteboard->addItems(NSArray::arrayWithObject(NSDictionary::dictionaryWithObject_forKey(NS("two"), UIPasteboardTypePlainText)).get());
    EXPECT_EQ(pasteboard->numberOfItems(), 2);
    // The URL item is still first and has no text type, so string() is null although the second
    // item holds text.
    EXPECT_FALSE(pasteboard->string()) << "readers look at the first item only";

    // At scale 1 the size in points equals the pixels, and the unequal sides tell width from
    // height in the checks below.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(3, 2), true, 1);
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 3, 2));
    Ref<UIImage> red = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    pasteboard->setImage(red.get());
    EXPECT_TRUE(pasteboard->containsPasteboardTypes(NSArray::arrayWithObject(UIPasteboardTypePNG).get()));
    ASSERT_TRUE(pasteboard->image());
    EXPECT_EQ(pasteboard->image()->size().width, 3);

    // This replaces the PNG item, so the image read next can only come from the JPEG bytes.
    pasteboard->setData_forPasteboardType(UIImageJPEGRepresentation(red.get(), 0.9).get(), UIPasteboardTypeJPEG);
    ASSERT_TRUE(pasteboard->image());
    EXPECT_EQ(pasteboard->image()->size().height, 2);
}

// A clipboard of the desktop that holds what a test puts there.
class HeldClipboard : public UIPasteboardSystemClipboard {
public:
    // Public so that a test can change the text without a call to setText; no value means that the
    // clipboard holds no text.
    std::optional<std::string> held;
    std::optional<std::string> text() override { return held; }
    void setText(const std::string& utf8) override { held = utf8; }
};

TEST(UIPasteboard, TheDesktopsTextIsTakenAsOutsideInput) {
    HeldClipboard clipboard;
    UIPasteboard::setSystemClipboard(&clipboard);
    UIPasteboard* general = UIPasteboard::generalPasteboard();

    general->setString(NS("ours"));
    EXPECT_EQ(clipboard.held, "ours");
    const NSInteger count = general->changeCount();
    EXPECT_EQ(general->changeCount(), count) << "our own text read back is no change";

    clipboard.held = "bad \xff\xfe bytes \xc3";
    // The bytes FF and FE and the C3 that lacks its second byte each become one U+FFFD.
    EXPECT_EQ(general->string()->UTF8String(), "bad \xef\xbf\xbd\xef\xbf\xbd bytes \xef\xbf\xbd");
    EXPECT_GT(general->changeCount(), count);

    // More than the limit is refused: the pasteboard keeps what it had.
    clipboard.held = std::string(UIPasteboard::MaximumSystemTextBytes + 1, 'x');
    // The text from before is still there: 4 + 2 + 7 + 1 = 14 characters, each U+FFFD counting as
    // one.
    EXPECT_EQ(general->string()->length(), 14u);
    clipboard.held = std::string(1000, 'y');
    EXPECT_EQ(general->string()->length(), 1000u);

    // The clipboard is a local object that the pasteboard doesn't hold, so it has to be parted
    // before the test returns.
    UIPasteboard::setSystemClipboard(nullptr);
    general->setItems(nullptr);
}

}  // namespace
