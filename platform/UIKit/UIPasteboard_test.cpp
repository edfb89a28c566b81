#include "platform/UIKit/UIPasteboard.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSURL.h"

namespace {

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

}  // namespace
