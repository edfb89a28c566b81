/*
 * Checks the type look-ups against the built-in table: conformance, search by tag, preferred
 * identifiers and tags, and declaring bundles. Results are turned into text for comparison, so a
 * failure prints readable names. The last test also takes dynamic identifiers there and back,
 * making one from a tag and asking it for that tag again.
 */
#include "platform/MobileCoreServices/UTType.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

namespace {
// Null becomes "-", so a missing answer can be compared and printed without being dereferenced.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }
}  // namespace

TEST(UTType, FollowsConformanceThroughTheTypeTable) {
    struct Case {
        NSString* type;
        NSString* conformsTo;
        bool expected;
    };
    // Besides direct and inherited parents, the cases cover mixed case on both sides and an
    // undeclared type, which conforms to itself but not even to the general item type.
    for (const Case& c : {Case{NS("public.png"), kUTTypeData, true}, Case{NS("public.png"), kUTTypeItem, true},
                          Case{NS("public.PNG"), NS("Public.Image"), true},
                          Case{NS("public.png"), kUTTypeDirectory, false},
                          Case{NS("public.package"), kUTTypeDirectory, true},
                          Case{NS("public.package"), kUTTypeData, false},
                          Case{NS("com.example.unknown"), NS("com.example.unknown"), true},
                          Case{NS("com.example.unknown"), kUTTypeItem, false}}) {
        EXPECT_EQ(UTTypeConformsTo(c.type, c.conformsTo), c.expected) << text(c.type) << " " << text(c.conformsTo);
    }
}

TEST(UTType, FindsTypesByTagAndTheirDeclaringBundle) {
    // The expected text is the description of an array of one, so this checks both the match for
    // upper-case "JPG" and that no second type claims it.
    EXPECT_EQ(text(UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension, NS("JPG"), nullptr)),
              "(\n    public.jpeg\n)");
    // The extension is known, but its type is no directory: the conformance filter alone empties
    // the list.
    EXPECT_EQ(UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension, NS("jpg"), kUTTypeDirectory)->count(), 0u);
    EXPECT_EQ(UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension, NS("nothing"), nullptr)->count(), 0u);
    EXPECT_EQ(text(UTTypeCopyDeclaringBundleIdentifier(NS("public.zip-archive"))), text(kUTCoreServicesBundleIdentifier));
    EXPECT_FALSE(UTTypeCopyDeclaringBundleIdentifier(NS("com.example.unknown")));
}

TEST(UTType, AnswersPreferredIdentifiersAndTags) {
    EXPECT_EQ(text(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, NS("HTM"), nullptr)), "public.html");
    EXPECT_EQ(text(UTTypeCreatePreferredIdentifierForTag(kUTTagClassMIMEType, NS("Application/PDF"), nullptr)), text(kUTTypePDF));
    EXPECT_EQ(text(UTTypeCopyPreferredTagWithClass(kUTTypeJPEG, kUTTagClassFilenameExtension)), "jpg");
    EXPECT_EQ(text(UTTypeCopyPreferredTagWithClass(kUTTypeUTF8PlainText, kUTTagClassMIMEType)), "text/plain;charset=utf-8");
    // The image type is declared but has no filename extension of its own; the tags of types that
    // conform to it are not borrowed.
    EXPECT_FALSE(UTTypeCopyPreferredTagWithClass(kUTTypeImage, kUTTagClassFilenameExtension));
    EXPECT_FALSE(UTTypeCopyPreferredTagWithClass(NS("com.example.unknown"), kUTTagClassMIMEType));
    EXPECT_FALSE(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, nullptr, nullptr));

    // A tag nobody declares, or one whose types do not conform, makes a dynamic type that keeps
    // its tag, of that class only.
    for (NSString* conformingTo : {static_cast<NSString*>(nullptr), kUTTypeDirectory}) {
        // The first pass uses an undeclared tag whose capital and equals sign must both survive
        // the encoding. The second uses "png", which is declared but has no type conforming to a
        // directory.
        NSString* extension = conformingTo ? NS("png") : NS("Caf=1");
        Ref<NSString> dynamic = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension, conformingTo);
        ASSERT_TRUE(dynamic);
        EXPECT_TRUE(dynamic->hasPrefix(NS("dyn."))) << text(dynamic);
        EXPECT_EQ(text(UTTypeCopyPreferredTagWithClass(dynamic, kUTTagClassFilenameExtension)), text(extension));
        EXPECT_FALSE(UTTypeCopyPreferredTagWithClass(dynamic, kUTTagClassMIMEType));
    }
    // Two digits after the prefix pass the length check, but "z" is no hex digit, so decoding
    // stops there and the answer is null.
    EXPECT_FALSE(UTTypeCopyPreferredTagWithClass(NS("dyn.zz"), kUTTagClassFilenameExtension));
}
