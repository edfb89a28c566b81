/*
 * Checks element trees through their public operations: attribute order and typed reading, edits
 * to the child list, lookups, copying, structural equality, frozen copies and walks over very deep
 * trees. Several tests share one sample tree, built anew on each call, so a test may change its
 * tree without affecting the others. Results are mostly flattened to plain strings, so that order
 * and content are compared in one step. Object identity is compared separately, wherever it
 * matters whether something was copied or shared.
 */
#include "foundation/XML/TQXMLElement.h"

#include <gtest/gtest.h>

#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLFrozenElement.h"
#include "foundation/XML/TQXMLQName.h"
#include "foundation/XML/TQXMLString.h"
#include "foundation/XML/TQXMLUnparsedElement.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/SmallStack.h"

using vorn_test::string;
using vorn_test::textOf;

namespace {

// Joins the entries with commas so that order shows in a single comparison. A null list and an
// empty one both give "", so a test that cares about null must check for it separately. Entries
// are cast to strings unchecked, so the list must hold nothing else.
std::string names(NSArray* list) {
    std::string joined;
    if (list) {
        for (const id& name : *list)
            joined += (joined.empty() ? "" : ",") + textOf(static_cast<NSString*>(name.get()));
    }
    return joined;
}

// r > a(id=1) > b, r > a(id=2) > b, c; with text and a TQXMLString beside them.
Ref<TQXMLElement> sampleTree() {
    // Tests rely on the child positions: 0 and 1 are the two a elements, 2 is the plain string, 3
    // the TQXMLString and 4 is c. Adding a child before these shifts the indexes used below.
    auto root = make<TQXMLElement>(NS("r"));
    for (NSString* identifier : {NS("1"), NS("2")}) {
        auto a = make<TQXMLElement>(NS("a"));
        a->setAttribute_string(NS("id"), identifier);
        a->appendElement_containingString(NS("b"), identifier);
        root->appendChild(a);
    }
    root->appendChild(NS("text "));
    root->appendChild(make<TQXMLString>(NS("quoted"), 1, nullptr));
    root->appendElement_containingString(NS("c"), NS(" more"));
    return root;
}

// Records names in the order of the visits. The context must point to a vector of std::string, as
// the cast is unchecked.
void countElement(TQXMLElement* element, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(textOf(element->name()));
}

}  // namespace

TEST(TQXMLElement, AttributesKeepTheirFirstPosition) {
    auto element = make<TQXMLElement>(NS("e"));
    EXPECT_FALSE(element->attributeNames());
    element->setAttribute_string(NS("b"), NS("1"));
    element->setAttribute_string(NS("a"), NS("2"));
    // Taken while the list is "b,a" and kept as a bare pointer across the edits that follow, so
    // the last check can tell an updated list from a replaced one.
    NSArray* handedOut = element->attributeNames();
    element->setAttribute_string(NS("b"), NS("3"));
    EXPECT_EQ(names(element->attributeNames()), "b,a");
    EXPECT_EQ(textOf(element->attributeNamed(NS("b"))), "3");
    element->setAttribute_string(NS("b"), nullptr);
    EXPECT_EQ(names(element->attributeNames()), "a");
    EXPECT_FALSE(element->attributeNamed(NS("b")));
    // Removing a name that is not there leaves the list as it was.
    element->removeAttributeNamed(NS("missing"));
    EXPECT_EQ(names(element->attributeNames()), "a");

    // Each typed setter stores text, which is what the checks read back: 0.1 must come out as
    // "0.1" without trailing binary digits, and 2.5 under "%.3f" as "2.500".
    element->setAttribute_integer(NS("i"), -42);
    element->setAttribute_real(NS("f"), 0.5f);
    element->setAttribute_double(NS("d"), 0.1);
    element->setAttribute_double_format(NS("x"), 2.5, NS("%.3f"));
    element->setAttribute_value(NS("v"), NSNumber::numberWithInt(7));
    EXPECT_EQ(textOf(element->attributeNamed(NS("i"))), "-42");
    EXPECT_EQ(textOf(element->attributeNamed(NS("f"))), "0.5");
    EXPECT_EQ(textOf(element->attributeNamed(NS("d"))), "0.1");
    EXPECT_EQ(textOf(element->attributeNamed(NS("x"))), "2.500");
    EXPECT_EQ(textOf(element->attributeNamed(NS("v"))), "7");

    // The order before sorting is a,i,f,d,x,v, so the sort has real work to do.
    element->sortAttributesUsingSelector("compare:");
    EXPECT_EQ(names(element->attributeNames()), "a,d,f,i,v,x");
    // The list handed out earlier stays the element's, in step with it.
    EXPECT_EQ(handedOut, element->attributeNames());
}

TEST(TQXMLElement, AttributesMadeAsAListKeepTheirOrderThroughEdits) {
    // A lone attribute lives in the element until a second one comes; order holds throughout.
    TQXMLAttributeList one;
    one.push_back({NS("id"), NS("1")});
    auto element = make<TQXMLElement>(NS("e"), std::move(one));
    // Asking for the names here makes the name list early, so the later additions, removal and
    // sort must all keep it in step.
    EXPECT_EQ(names(element->attributeNames()), "id");
    element->setAttribute_string(NS("b"), NS("2"));
    element->setAttribute_string(NS("a"), NS("3"));
    EXPECT_EQ(names(element->attributeNames()), "id,b,a");
    element->removeAttributeNamed(NS("id"));
    element->sortAttributesUsingSelector("compare:");
    EXPECT_EQ(names(element->attributeNames()), "a,b");
    Ref<TQXMLElement> copy = element->deepCopy();
    EXPECT_TRUE(copy->isEqual(element));
    // Removing both attributes and then adding one takes the list through empty and back to a
    // single entry. The copy, made before this, must still hold a and b.
    element->removeAttributeNamed(NS("a"));
    element->removeAttributeNamed(NS("b"));
    EXPECT_TRUE(element->attributes().empty());
    element->setAttribute_string(NS("c"), NS("4"));
    EXPECT_EQ(textOf(element->attributeNamed(NS("c"))), "4");
    EXPECT_EQ(names(copy->attributeNames()), "a,b");
    EXPECT_EQ(textOf(copy->attributeNamed(NS("b"))), "2");
}

TEST(TQXMLElement, TypedAttributeReadersFallBackToTheirDefaults) {
    auto element = make<TQXMLElement>(NS("e"));
    element->setAttribute_string(NS("n"), NS("12abc"));
    element->setAttribute_string(NS("t"), NS("text"));
    element->setAttribute_string(NS("r"), NS("2.25"));
    // Leading digits are read and the rest ignored, so "12abc" gives 12. Text without a number
    // gives 0, not the default: the default is used for an absent attribute.
    EXPECT_EQ(element->integerValueForAttributeNamed_defaultValue(NS("n"), 5), 12);
    EXPECT_EQ(element->integerValueForAttributeNamed_defaultValue(NS("t"), 5), 0);
    EXPECT_EQ(element->integerValueForAttributeNamed_defaultValue(NS("missing"), 5), 5);
    EXPECT_FLOAT_EQ(element->realValueForAttributeNamed_defaultValue(NS("r"), 1), 2.25f);
    EXPECT_DOUBLE_EQ(element->doubleValueForAttributeNamed_defaultValue(NS("missing"), 1.5), 1.5);
    EXPECT_EQ(textOf(element->stringValueForAttributeNamed_defaultValue(NS("missing"), NS("d"))), "d");
}

TEST(TQXMLElement, ChildListIsMadeOnFirstInsertion) {
    auto element = make<TQXMLElement>(NS("e"));
    EXPECT_EQ(element->childrenCount(), 0u);
    EXPECT_FALSE(element->children());
    EXPECT_THROW(element->childAtIndex(0), NSException);
    // Setting an empty list on an element without children must not make a child list, so
    // children() stays null.
    element->setChildren(NSArray::array());
    EXPECT_FALSE(element->children());
    // An index equal to the count is valid for insertion, even when no list exists yet.
    element->insertChild_atIndex(NS("x"), 0);
    EXPECT_EQ(element->childrenCount(), 1u);

    auto empty = make<TQXMLElement>(NS("e"));
    EXPECT_EQ(empty->appendElement_containingString(NS("s"), NS(""))->childrenCount(), 0u);
    EXPECT_EQ(empty->appendElement_containingString(NS("s"), nullptr)->childrenCount(), 0u);
    EXPECT_EQ(textOf(static_cast<NSString*>(empty->appendElement_containingInteger(NS("i"), 3)->lastChild())), "3");
    // The reference date is the start of 2001 in UTC, so a quarter of a second after it is written
    // with the fraction .250.
    Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(0.25);
    EXPECT_EQ(textOf(static_cast<NSString*>(empty->appendElement_containingDate(NS("d"), date)->lastChild())),
              "2001-01-01T00:00:00.250Z");

    // Removal goes by identity, so the same object is added twice. The list x, same, other, same
    // becomes x, other, which puts other at index 1.
    Ref<NSString> shared = NS("same");
    Ref<NSString> other = NS("other");
    element->appendChild(shared);
    element->appendChild(other);
    element->appendChild(shared);
    element->removeChild(shared);
    EXPECT_EQ(element->childrenCount(), 2u);
    EXPECT_EQ(element->indexOfChildIdenticalTo(other), 1u);
}

TEST(TQXMLElement, LookupsFollowChildOrder) {
    Ref<TQXMLElement> root = sampleTree();
    auto* firstA = cast<TQXMLElement>(root->firstChildNamed(NS("a")));
    ASSERT_TRUE(firstA);
    EXPECT_EQ(textOf(firstA->attributeNamed(NS("id"))), "1");
    // Only the first a is searched for b, even though the second has one too.
    auto* b = cast<TQXMLElement>(root->firstChildAtPath(NS("a/b")));
    ASSERT_TRUE(b);
    EXPECT_EQ(textOf(static_cast<NSString*>(b->lastChild())), "1");
    // Paths are relative to the receiver, and a leading slash makes the lookup find nothing. In
    // the next check a exists but has no c, and a partly matched path gives null even though the
    // root itself has a c.
    EXPECT_FALSE(root->firstChildAtPath(NS("/a/b")));
    EXPECT_FALSE(root->firstChildAtPath(NS("a/c")));
    auto* second = cast<TQXMLElement>(root->firstChildWithAttribute_value(NS("id"), NS("2")));
    ASSERT_TRUE(second);
    EXPECT_NE(second, firstA);

    // An unparsed element is found by the local part of its qualified name, here "u".
    root->appendChild(make<TQXMLUnparsedElement>(make<TQXMLQName>(NS("ns"), NS("u")), nullptr, vorn_test::dataOf("<u/>")));
    EXPECT_TRUE(cast<TQXMLUnparsedElement>(root->firstChildNamed(NS("u"))));
}

TEST(TQXMLElement, CopiesShareEverythingButElements) {
    Ref<TQXMLElement> root = sampleTree();
    Ref<TQXMLElement> copy = root->deepCopyWithName(NS("copy"));
    EXPECT_EQ(textOf(copy->name()), "copy");
    EXPECT_FALSE(copy->isEqual(root));
    Ref<TQXMLElement> same = root->deepCopy();
    EXPECT_TRUE(same->isEqual(root));
    // Child 0 is an element and so a new object in the copy; child 2 is a plain string and is the
    // same object in both trees.
    EXPECT_NE(same->childAtIndex(0), root->childAtIndex(0));
    EXPECT_EQ(same->childAtIndex(2), root->childAtIndex(2));
    cast<TQXMLElement>(same->childAtIndex(0))->setAttribute_string(NS("id"), NS("changed"));
    EXPECT_EQ(textOf(cast<TQXMLElement>(root->childAtIndex(0))->attributeNamed(NS("id"))), "1");
    EXPECT_FALSE(same->isEqual(root));
}

TEST(TQXMLElement, EqualityTreatsAbsentListsAsEmpty) {
    auto plain = make<TQXMLElement>(NS("e"));
    auto emptied = make<TQXMLElement>(NS("e"));
    // Adding and then removing leaves lists that exist but are empty, while the other element
    // never had any. Equality is checked from both sides because either operand may be the one
    // lacking a list.
    emptied->setAttribute_string(NS("x"), NS("1"));
    emptied->removeAttributeNamed(NS("x"));
    emptied->appendChild(NS("t"));
    emptied->removeAllChildren();
    EXPECT_TRUE(plain->isEqual(emptied));
    EXPECT_TRUE(emptied->isEqual(plain));

    // The same pairs in opposite order: attribute order counts in equality.
    auto reordered = make<TQXMLElement>(NS("e"));
    reordered->setAttribute_string(NS("a"), NS("1"));
    reordered->setAttribute_string(NS("b"), NS("2"));
    auto ordered = make<TQXMLElement>(NS("e"));
    ordered->setAttribute_string(NS("b"), NS("2"));
    ordered->setAttribute_string(NS("a"), NS("1"));
    EXPECT_FALSE(reordered->isEqual(ordered));
    EXPECT_FALSE(plain->isEqual(NS("e")));
}

TEST(TQXMLElement, FrozenCopiesWriteAndCompareLikeTheirSource) {
    Ref<TQXMLElement> root = sampleTree();
    // Nothing marks this element as referenced, so the writer skips it when the live tree is
    // written.
    cast<TQXMLElement>(root->childAtIndex(0))->setIgnoreUnlessReferenced(true);
    Ref<TQXMLFrozenElement> frozen = root->copyFrozenElement();
    EXPECT_TRUE(frozen->isEqual(root->copyFrozenElement()));
    EXPECT_TRUE(cast<TQXMLFrozenElement>(frozen->children()->objectAtIndex(0)));
    EXPECT_EQ(frozen->children()->objectAtIndex(2), root->childAtIndex(2));
    // A frozen element keeps its attributes as one flat list, each name followed by its value.
    EXPECT_EQ(names(cast<TQXMLFrozenElement>(frozen->children()->objectAtIndex(0))->attributeNamesAndValues()), "id,1");
    EXPECT_EQ(textOf(frozen->name()), "r");

    auto document = make<TQXMLDocument>();
    ASSERT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("holder"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
    // The frozen copy has no ignore rule: the element its source skips is written.
    document->appendString(frozen);
    document->appendString(root);
    EXPECT_EQ(textOf(document->xmlDataAsFragment(nullptr)),
              "<holder>"
              "<r><a id=\"1\"><b>1</b></a><a id=\"2\"><b>2</b></a>text quoted<c> more</c></r>"
              "<r><a id=\"2\"><b>2</b></a>text quoted<c> more</c></r>"
              "</holder>");
    // The root had no attributes when it was frozen, so the copy's list is null and stays so after
    // this change.
    root->setAttribute_string(NS("later"), NS("x"));
    EXPECT_FALSE(frozen->attributeNamesAndValues());

    // An empty attribute list and a missing one compare the same, both ways round.
    auto withEmptyList = make<TQXMLFrozenElement>(NS("e"), std::vector<id>{}, NSArray::array());
    auto withoutList = make<TQXMLFrozenElement>(NS("e"), std::vector<id>{}, nullptr);
    EXPECT_TRUE(withEmptyList->isEqual(withoutList));
    EXPECT_TRUE(withoutList->isEqual(withEmptyList));
}

TEST(TQXMLElement, WalksVisitEveryElementInDocumentOrder) {
    Ref<TQXMLElement> root = sampleTree();
    std::vector<std::string> visited;
    root->applyFunction_context(countElement, &visited);
    EXPECT_EQ(visited, (std::vector<std::string>{"r", "a", "b", "a", "b", "c"}));
    // The text runs join in document order with nothing put between them: "1", "2", "text ",
    // "quoted" and " more".
    EXPECT_EQ(textOf(TQXMLCharacterDataOfElement(root)), "12text quoted more");
    EXPECT_EQ(textOf(TQXMLCharacterDataOfElement(NS("plain"))), "plain");
}

TEST(TQXMLElement, ChildrenAndAttributesSortWithAFunction) {
    auto element = make<TQXMLElement>(NS("e"));
    for (NSString* child : {NS("c"), NS("a"), NS("b")}) {
        element->appendChild(child);
        element->setAttribute_string(child, child);
    }
    // Swapping the operands turns the ascending comparison into a descending one. The lambda
    // captures nothing, which lets it convert to the plain function pointer the sorts take. For
    // attributes it is given the names.
    auto descending = [](NSObject* a, NSObject* b, void*) {
        return static_cast<NSString*>(b)->compare(static_cast<NSString*>(a));
    };
    element->sortChildrenUsingFunction_context(descending, nullptr);
    element->sortAttributesUsingFunction_context(descending, nullptr);
    EXPECT_EQ(names(element->children()), "c,b,a");
    EXPECT_EQ(names(element->attributeNames()), "c,b,a");
}

TEST(TQXMLElement, VeryDeepTreesNeverRecurse) {
    // On a 256 KiB stack, deep enough to overflow it were any of these operations (teardown
    // included) recursive.
    vorn_test::runOnSmallStack([] {
        constexpr int depth = 20000;
        auto root = make<TQXMLElement>(NS("d"));
        // A bare pointer is enough, since each child is owned by its parent's list once the loop's
        // own reference goes.
        TQXMLElement* innermost = root;
        for (int i = 0; i < depth; ++i) {
            auto child = make<TQXMLElement>(NS("d"));
            innermost->appendChild(child);
            innermost = child;
        }
        innermost->appendChild(NS("bottom"));

        Ref<TQXMLElement> copy = root->deepCopy();
        EXPECT_TRUE(copy->isEqual(root));
        Ref<TQXMLFrozenElement> frozen = root->copyFrozenElement();
        EXPECT_TRUE(frozen->isEqual(copy->copyFrozenElement()));
        int visited = 0;
        copy->applyFunction_context([](TQXMLElement*, void* context) { ++*static_cast<int*>(context); }, &visited);
        EXPECT_EQ(visited, depth + 1);
        EXPECT_EQ(textOf(TQXMLCharacterDataOfElement(root)), "bottom");

        auto document = make<TQXMLDocument>();
        // A failed ASSERT_TRUE returns from this lambda only, not from the test function around
        // it.
        ASSERT_TRUE(document->initWithRootElement_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            root, nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
        Ref<NSData> data = document->xmlData(nullptr);
        ASSERT_TRUE(data);
        // Parsing the written bytes back puts the reader on the small stack too, and the
        // comparison covers the whole round trip.
        Ref<TQXMLDocument> reread = vorn_test::parseDocument(data->view());
        ASSERT_TRUE(reread);
        EXPECT_TRUE(reread->rootElement()->isEqual(root));

        Ref<TQXMLCursor> cursor = reread->cursor();
        int opened = 0;
        // Each successful call moves the cursor one level down, until the innermost element, which
        // holds only text. The root is not counted, so the total is depth, whereas the walk above
        // visited depth + 1 elements.
        while (cursor->openNextChildElementNamed(NS("d")))
            ++opened;
        EXPECT_EQ(opened, depth);
    });
}
