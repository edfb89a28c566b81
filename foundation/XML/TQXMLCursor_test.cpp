/*
 * Exercises the cursor over a small parsed tree: stepping, opening and closing, searching by name,
 * and the exceptions raised on misuse. Each test parses its own document, so the ones that append
 * children leave the others untouched. Positions are checked through short strings, one for the
 * child at hand and one for the path, so a failed expectation shows where the cursor stood.
 */
#include "foundation/XML/TQXMLCursor.h"

#include <gtest/gtest.h>

#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLString.h"
#include "platform/Foundation/NSException.h"

using vorn_test::textOf;

namespace {

// The root has five children, which the tests count on: 0 is "text", 1 is b with x='1' holding c,
// 2 is skip, 3 is b with x='2', 4 is "tail".
Ref<TQXMLDocument> sample() {
    Ref<TQXMLDocument> document =
        vorn_test::parseDocument("<a>text<b x='1'><c/></b><skip/><b x='2'/>tail</a>", nullptr);
    EXPECT_TRUE(document);
    return document;
}

std::string nameOf(NSObject* node) {
    auto* element = cast<TQXMLElement>(node);
    return element ? textOf(element->name()) : node ? "[" + textOf(static_cast<NSString*>(node)) + "]" : "<none>";
}

// An action that raises nothing gives "<no exception>", which matches no expected reason and so
// fails the comparison.
std::string exceptionReason(const std::function<void()>& action) {
    try {
        action();
    } catch (const NSException& exception) {
        return textOf(exception.name()) + ": " + textOf(exception.reason());
    }
    return "<no exception>";
}

}  // namespace

TEST(TQXMLCursor, StepsOpensAndClosesLikeAReader) {
    Ref<TQXMLDocument> document = sample();
    Ref<TQXMLCursor> cursor = document->cursor();
    EXPECT_EQ(textOf(cursor->currentPath()), "/a/");
    EXPECT_EQ(nameOf(cursor->currentChild()), "<none>");
    // Peeking twice gives the same child, which shows that it does not move the cursor.
    EXPECT_EQ(nameOf(cursor->peekNextChild()), "[text]");
    EXPECT_EQ(nameOf(cursor->peekNextChild()), "[text]");
    EXPECT_EQ(nameOf(cursor->nextChild()), "[text]");
    EXPECT_EQ(textOf(cursor->currentPath()), "/a/[STRING:text]");
    EXPECT_EQ(nameOf(cursor->nextChild()), "b");
    EXPECT_EQ(textOf(cursor->currentPath()), "/a/b");
    cursor->openElement();
    EXPECT_EQ(textOf(cursor->currentPath()), "/a/b/");
    EXPECT_EQ(textOf(cursor->attributeNamed(NS("x"))), "1");
    EXPECT_EQ(nameOf(cursor->nextChild()), "c");
    cursor->openElement();
    // c is empty, so the first step already runs past its end, and the path reads as it does
    // before a first child.
    EXPECT_EQ(nameOf(cursor->nextChild()), "<none>");
    EXPECT_EQ(textOf(cursor->currentPath()), "/a/b/c/");
    cursor->closeElement();
    cursor->closeElement();
    // Closing leaves the enclosing position on the element just closed.
    EXPECT_EQ(nameOf(cursor->currentChild()), "b");
    EXPECT_EQ(nameOf(cursor->nextChild()), "skip");
    EXPECT_EQ(nameOf(cursor->nextChild()), "b");
    EXPECT_EQ(nameOf(cursor->nextChild()), "[tail]");
    EXPECT_EQ(nameOf(cursor->nextChild()), "<none>");
    // Stepping again past the end stays there instead of wrapping round to the first child.
    EXPECT_EQ(nameOf(cursor->nextChild()), "<none>");
    EXPECT_EQ(nameOf(cursor->peekNextChild()), "<none>");
    EXPECT_EQ(nameOf(cursor->currentChild()), "<none>");
    EXPECT_EQ(textOf(cursor->currentPath()), "/a/");
}

TEST(TQXMLCursor, FailedSearchesLeaveTheCursorWhereItWas) {
    Ref<TQXMLDocument> document = sample();
    Ref<TQXMLCursor> cursor = document->cursor();
    ASSERT_TRUE(cursor->openNextChildElementNamed(NS("b")));
    EXPECT_EQ(textOf(cursor->attributeNamed(NS("x"))), "1");
    cursor->closeElement();
    // The search has to look past skip, b and "tail" before giving up; that the next step still
    // gives skip shows the position was not moved.
    EXPECT_FALSE(cursor->openNextChildElementNamed(NS("missing")));
    EXPECT_EQ(nameOf(cursor->nextChild()), "skip");
    ASSERT_TRUE(cursor->openNextChildElementNamed(NS("b")));
    EXPECT_EQ(textOf(cursor->attributeNamed(NS("x"))), "2");
}

TEST(TQXMLCursor, ChildrenAddedAfterOpeningLieBeyondTheFrame) {
    Ref<TQXMLDocument> document = sample();
    // Starts on the first b rather than the root, so its only child at that moment is c.
    Ref<TQXMLCursor> cursor = make<TQXMLCursor>(document, cast<TQXMLElement>(document->rootElement()->childAtIndex(1)));
    EXPECT_EQ(nameOf(cursor->nextChild()), "c");
    // The child count was taken as 1 when b was opened, so the new child is not reached even
    // though the element now holds it.
    cursor->currentElement()->appendChild(NS("late"));
    EXPECT_EQ(nameOf(cursor->nextChild()), "<none>");
}

TEST(TQXMLCursor, MisuseRaises) {
    Ref<TQXMLDocument> document = sample();
    document->rootElement()->appendChild(make<TQXMLString>(NS("quoted"), 1, nullptr));
    Ref<TQXMLCursor> cursor = document->cursor();
    EXPECT_EQ(exceptionReason([&] { cursor->openElement(); }),
              "NSInternalInconsistencyException: Attempted to call -openElement while -currentChild was nil.");
    cursor->nextChild();
    EXPECT_EQ(exceptionReason([&] { cursor->openElement(); }),
              "NSInternalInconsistencyException: Attempted to call -openElement while -currentChild was not an "
              "TQXMLElement (currentChild = text).");
    EXPECT_EQ(exceptionReason([&] { cursor->closeElement(); }),
              "NSInternalInconsistencyException: Attempted to call -closeElement on the root element");
    // Steps over b, skip, b and "tail", which are not TQXMLString, and stops on the quoted string
    // appended above; the null check ends the loop if there is none.
    while (cursor->nextChild() && !cast<TQXMLString>(cursor->currentChild())) {
    }
    EXPECT_EQ(textOf(cursor->currentPath()), "/a/[STRING:quoted]");
    // The message names the open element, a, while the path also shows the child the cursor stands
    // on.
    EXPECT_EQ(exceptionReason([&] { TQXMLRejectElement(cursor); }),
              "TQXMLLoadError: Element 'a' not allowed at path: /a/[STRING:quoted]");
}
