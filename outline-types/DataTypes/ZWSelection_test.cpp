/*
 * Checks selection equality, hashing and copying, then the text and dictionary forms. The
 * descriptions contain addresses, so they are matched against patterns rather than fixed strings.
 */
#include "outline-types/DataTypes/ZWSelection.h"

#include <gtest/gtest.h>

#include <regex>

#include "outline-types/DataTypes/ZWTreeNode.h"
#include "platform/Foundation/Foundation.h"

namespace {

// Adds no state of its own, so a comparison with a plain selection of the same parts can fail only
// on the class.
class TestSubSelection : public ZWSelection {
    VORN_DECLARE_CLASS(TestSubSelection)
public:
    using ZWSelection::ZWSelection;
};

}  // namespace

VORN_DEFINE_CLASS(TestSubSelection, ZWSelection)

TEST(ZWSelection, EqualOnlyForTheSameNodeColumnAndRange) {
    Ref<ZWTreeNode> node = make<ZWTreeNode>();
    node->initWithRepresentedObject_parentNode(NS("row"), nullptr);
    // Built at run time so that the second "title" below is a different object with equal text.
    Ref<NSString> column = NSString::stringWithUTF8String("title");
    Ref<ZWSelection> a = make<ZWSelection>(node, column, NSMakeRange(2, 3));
    Ref<ZWSelection> b = make<ZWSelection>(node, column, NSMakeRange(2, 3));
    EXPECT_TRUE(a->isEqual(b));
    // Hashed collections need this: equal objects with different hashes would not find each other.
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(make<ZWSelection>(node, column, NSMakeRange(2, 4))));
    // The very same column, not an equal one.
    EXPECT_FALSE(a->isEqual(make<ZWSelection>(node, NSString::stringWithUTF8String("title"), NSMakeRange(2, 3))));
    EXPECT_FALSE(a->isEqual(make<TestSubSelection>(node, column, NSMakeRange(2, 3))));
    EXPECT_EQ(a->copy().get(), a.get());
    EXPECT_FALSE(make<ZWSelection>(node)->hasRange());
}

TEST(ZWSelection, DescribesOnlyThePartsItHas) {
    Ref<ZWSelection> columnOnly = ZWSelection::initWithColumn(NS("title"));
    std::string text = columnOnly->shortDescription()->UTF8String();
    // The match covers the whole text, so a stray node or range part would fail it.
    EXPECT_TRUE(std::regex_match(text, std::regex("<ZWSelection:0x[0-9a-f]+ column:title>"))) << text;

    Ref<ZWTreeNode> node = make<ZWTreeNode>();
    node->initWithRepresentedObject_parentNode(NS("row"), nullptr);
    text = make<ZWSelection>(node, nullptr, NSMakeRange(2, 3))->shortDescription()->UTF8String();
    EXPECT_TRUE(std::regex_match(text, std::regex("<ZWSelection:0x[0-9a-f]+ node:<ZWTreeNode: 0x[0-9a-f]+ -- row> "
                                                  "range:\\{2, 3\\}>")))
        << text;
    Ref<NSMutableDictionary> debug = make<ZWSelection>(node, nullptr, NSMakeRange(2, 3))->debugDictionary();
    // The dictionary holds the range as text, not as a range value.
    EXPECT_TRUE(debug->objectForKey(NS("range"))->isEqual(NS("{2, 3}")));
    EXPECT_EQ(debug->objectForKey(NS("column")), nullptr);
}
