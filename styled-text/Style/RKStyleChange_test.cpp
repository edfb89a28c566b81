/*
 * Follows a change from the style it is made on to the listeners of that style and of the styles
 * inheriting from it. A RecordingListener writes down each will and did message with the style's
 * name and keeps the change objects, so the tests compare both the order of messages and the
 * recorded values. Other tests cover misuse of the listener list, silenced and nested changes,
 * exceptions, undo, and reading and writing a context. The listeners are locals, so each test
 * takes its own off the styles before it ends.
 */
#include "styled-text/Style/RKStyleChange.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSNotificationCenter.h"
#include "styled-text/Style/TestSupport/StyleFixture.h"

using namespace style_test;

namespace style_change_test {

// Takes plain RKStyle pointers, so named and unnamed styles can be mixed in one list.
Ref<NSArray> styles(std::initializer_list<RKStyle*> members) {
    return make<NSArray>(std::vector<id>(members.begin(), members.end()));
}

// A plain object without the listener interface, there to be refused by addListener.
class NotConforming : public NSObject {};

class CountingObserver : public NSObject {
public:
    int count = 0;
};

}  // namespace style_change_test
using namespace style_change_test;

// The listener sits on B only, while the changes are made on A, from which B inherits.
TEST(RKStyleChange, DependantsHearTheChangeThroughTheStyleTheyListenTo) {
    StyleFixture fixture;
    Ref<RKNamedStyle> a = fixture.named("A");
    Ref<RKStyle> b = fixture.style();
    b->setSelectionRelativeName(NS("B"));
    b->setInheritedStyles(styles({a}));
    b->setValue_forAttributeKey(NS("Times"), NS("font-family"));
    RecordingListener storage;
    b->addListener(&storage);

    a->setValue_forAttributeKey(number(20), NS("font-size"));
    // A has no listener and so leaves no message, though the change began there. The number in the
    // will text is 256 for a style reached through inheritance; the next test has 0 for the style
    // that is set directly.
    EXPECT_EQ(storage.events, (std::vector<std::string>{"will B 256", "did B"}));
    ASSERT_EQ(storage.changes.size(), 1u);
    EXPECT_EQ(storage.changes[0]->style(), b.get());
    EXPECT_EQ(changedKeys(storage.changes[0]), std::vector<std::string>{"font-size"});
    const _RKStyleChangeEntry* entry = storage.changes[0]->entryForKey(NS("font-size"));
    ASSERT_TRUE(entry);
    // Nothing in this test set a size before, so the old value is the one B fell back on. The
    // entry holds B's effective values, although only A was modified.
    EXPECT_EQ(numberValue(entry->oldValue), 12);
    EXPECT_EQ(numberValue(entry->newValue), 20);
    // One matching key is enough: the weight did not change, the size did.
    EXPECT_TRUE(storage.changes[0]->hasEntryForAnyKeyInSet(NSSet::setWithObjects({NS("font-weight"), NS("font-size")})));
    EXPECT_FALSE(storage.changes[0]->inheritedNamedStylesEntry().key);

    // B overrides the family: A's change reaches B but changes none of its values.
    a->setValue_forAttributeKey(NS("Courier"), NS("font-family"));
    ASSERT_EQ(storage.changes.size(), 2u);
    EXPECT_EQ(storage.changes[1]->entryCount(), 0u);
    // The snapshot key is in the dictionary only when no entry was recorded, so this confirms the
    // empty change from another side.
    EXPECT_TRUE(storage.changes[1]->debugDictionary()->objectForKey(NS("preChangeAttributeValues")));

    // A change of the inherited styles is recorded as such.
    b->setInheritedStyles(NSArray::array());
    EXPECT_TRUE(storage.changes.back()->inheritedNamedStylesEntry().key->isEqualToString(NS("RKInheritedStyles")));
    EXPECT_EQ(storage.events.back(), "did B");
    b->removeListener(&storage);
}

TEST(RKStyleChange, EveryStyleComesAfterTheStylesItDependsOn) {
    StyleFixture fixture;
    Ref<RKNamedStyle> a = fixture.named("A");
    Ref<RKNamedStyle> b = fixture.named("B");
    Ref<RKNamedStyle> c = fixture.named("C");
    b->setInheritedStyles(styles({a}));
    // C reaches A twice, directly and through B, yet must be told only once.
    c->setInheritedStyles(styles({a, b}));
    // One listener on all three styles puts their messages into a single list, which makes the
    // order across styles visible.
    RecordingListener watcher;
    for (RKStyle* style : {a.get(), b.get(), c.get()})
        style->addListener(&watcher);
    a->setValue_forAttributeKey(number(30), NS("font-size"));
    // C depends on A and B, so it comes after B; did messages run back.
    EXPECT_EQ(watcher.events, (std::vector<std::string>{"will A 0", "will B 256", "will C 256", "did C", "did B", "did A"}));
    for (RKStyle* style : {a.get(), b.get(), c.get()}) {
        style->removeListener(&watcher);
        // No style may keep its mark once the change is over, or later changes of it would go
        // untold.
        EXPECT_FALSE(style->isInChange());
    }
    // A style without listeners changes and tells nobody.
    EXPECT_TRUE(c->setValue_forAttributeKey(number(31), NS("font-size")));
    // Still the six messages of A's change, a will and a did for each of three styles.
    EXPECT_EQ(watcher.events.size(), 6u);
}

// Wrong use of the listener list raises with a fixed reason, and the list stays usable afterwards.
TEST(RKStyleChange, ListenerListsRefuseMisuse) {
    StyleFixture fixture;
    Ref<RKStyle> style = fixture.style();
    RecordingListener first, second, third;
    auto notConforming = make<NotConforming>();
    EXPECT_EQ(reasonOf([&] { style->addListener(notConforming); }),
              "Attempted to add a listener that doesn't conform to RKStyleListener.");
    style->addListener(&first);
    EXPECT_EQ(reasonOf([&] { style->addListener(&first); }), "Attempted to add a listener twice.");
    style->addListener(&second);
    style->addListener(&third);
    // The duplicate check is repeated with three members, so it has to work beyond a list of one.
    EXPECT_EQ(reasonOf([&] { style->addListener(&second); }), "Attempted to add a listener twice.");
    std::vector<RKStyleListener*> listeners = style->listeners();
    ASSERT_EQ(listeners.size(), 3u);
    // The list is ordered by the address of the listener objects, not by when they were added, so
    // code must not count on listeners being told in order of registration.
    EXPECT_TRUE(std::is_sorted(listeners.begin(), listeners.end(), [](RKStyleListener* x, RKStyleListener* y) {
        return x->listenerObject() < y->listenerObject();
    }));
    style->removeListener(&second);
    style->removeListener(&first);
    EXPECT_EQ(style->listeners(), std::vector<RKStyleListener*>{&third});
    EXPECT_EQ(reasonOf([&] { style->removeListener(nullptr); }), "Attempted to remove a nil listener.");
    // Only part of the reason is compared. The listener was on the list earlier, so having been
    // added once is not enough to be removed twice.
    EXPECT_NE(reasonOf([&] { style->removeListener(&first); }).find("that hadn't been added to the style"), std::string::npos);
    style->removeListener(&third);
    EXPECT_FALSE(style->hasListeners());
}

TEST(RKStyleChange, SilentChangesAndChangesFromInsideAChange) {
    StyleFixture fixture;
    Ref<RKStyle> style = fixture.style();
    style->setSelectionRelativeName(NS("S"));
    RecordingListener listener;
    style->addListener(&listener);
    // An enable without a matching disable must leave the count at 0; below zero, an unsigned
    // count would wrap to a huge value and silence the style.
    style->enableChangeNotifications();
    EXPECT_EQ(style->changeNotificationDisableCount(), 0u);
    style->disableChangeNotifications();
    style->setValue_forAttributeKey(number(40), NS("font-size"));
    style->enableChangeNotifications();
    EXPECT_TRUE(listener.events.empty());
    // Disabling notifications holds back the messages, not the change: the value is 40 although
    // nobody heard of it.
    EXPECT_EQ(numberValue(style->valueForAttributeKey(NS("font-size"))), 40);

    // A change made while the style takes part in a change happens at once, untold.
    listener.onWill = [&](RKStyle* changing, uint32_t) {
        // If this inner change were told, the callback would run again from within itself; the
        // single will and did pair below shows that it is not.
        changing->setValue_forAttributeKey(NSNumber::numberWithBool(true), NS("font-italic"));
    };
    style->setValue_forAttributeKey(number(41), NS("font-size"));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"will S 0", "did S"}));
    EXPECT_TRUE(style->localValueForAttributeKey(NS("font-italic")));
    // Both keys are in the one change. The snapshot was taken before the will message, so the
    // italic value set during that message shows up as a difference next to the size.
    EXPECT_EQ(changedKeys(listener.changes[0]).size(), 2u);
    style->removeListener(&listener);
}

// A listener that raises in the middle of a change must not leave a style marked as changing,
// which would silence every later change of it.
TEST(RKStyleChange, MarksAreClearedHoweverAChangeEnds) {
    StyleFixture fixture;
    Ref<RKNamedStyle> a = fixture.named("A");
    Ref<RKStyle> b = fixture.style();
    b->setSelectionRelativeName(NS("B"));
    b->setInheritedStyles(styles({a}));
    RecordingListener listener;
    b->addListener(&listener);
    // Raises from B's listener while A's change is under way, so marks on both styles are at
    // stake.
    listener.onWill = [](RKStyle*, uint32_t) { NSException::raise(NSGenericException, NS("listener failed")); };
    EXPECT_EQ(reasonOf([&] { a->setValue_forAttributeKey(number(50), NS("font-size")); }), "listener failed");
    EXPECT_FALSE(a->isInChange());
    EXPECT_FALSE(b->isInChange());
    listener.onWill = nullptr;
    // Drops whatever the failed round recorded, so the comparison below sees only the next change.
    listener.events.clear();
    // 51 differs from 50, so this is a real change whether or not the failed round had stored its
    // value.
    a->setValue_forAttributeKey(number(51), NS("font-size"));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"will B 256", "did B"}));
    b->removeListener(&listener);
}

TEST(RKStyleChange, RemovingANamedStyleUnlinksItFromEveryStyleWithUndo) {
    StyleFixture fixture;
    Ref<RKNamedStyle> quote = fixture.named("Quote");
    Ref<RKStyle> first = fixture.style();
    Ref<RKStyle> second = fixture.style();
    // Undo is enabled on the first style only, and only its link is checked after the undo.
    first->enableUndo();
    first->setSelectionRelativeName(NS("first"));
    for (RKStyle* style : {first.get(), second.get()})
        style->setInheritedStyles(styles({quote}));
    RecordingListener listener;
    first->addListener(&listener);
    fixture.step([&] { fixture.list()->removeNamedStyle(quote); });
    EXPECT_TRUE(first->inheritedStyles().empty());
    EXPECT_TRUE(second->inheritedStyles().empty());
    // Removal unlinks the style through a normal change, so a listener hears one will and one did.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"will first 1", "did first"}));
    fixture.undoLast();
    EXPECT_EQ(fixture.list()->countOfNamedStyles(), 1u);
    ASSERT_EQ(first->inheritedStyles().size(), 1u);
    // Compared by pointer: the undo has to bring back the very same style object, not an equal
    // one.
    EXPECT_EQ(first->inheritedStyles()[0].get(), quote.get());
    first->removeListener(&listener);
}

TEST(RKStyleChange, ContextsWriteAndReadTheirElements) {
    StyleFixture fixture;
    Ref<TQXMLDocument> document = newDocument();
    fixture.context->appendXML_saveType(document, 0);
    // A context with nothing to save adds no element of its own to the root.
    EXPECT_EQ(fragmentOf(document), "<r/>");

    Ref<TQXMLDocument> registryOnly = vorn_test::parseDocument(
        "<r><style-attribute-registry><style-attribute version=\"0\" key=\"font-size\" group=\"font\" name=\"size\" "
        "class=\"number\">12</style-attribute></style-attribute-registry></r>");
    Ref<TQXMLCursor> cursor = registryOnly->cursor();
    // Moves the cursor from the root to the registry element, since contextFromXML expects to
    // start on it.
    cursor->nextChild();
    cursor->openElement();
    Ref<RKStyleContext> read = RKStyleContext::contextFromXML(cursor, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Reading leaves the cursor on the element it started from. A registry alone is enough for a
    // context: the list of named styles is then empty and user edits are allowed.
    EXPECT_TRUE(cursor->name()->isEqualToString(NS("style-attribute-registry")));
    EXPECT_EQ(read->namedStyleList()->countOfNamedStyles(), 0u);
    EXPECT_TRUE(read->allowUserEdits());

    auto observer = make<CountingObserver>();
    // Registered for this context only and before invalidate, so the count of 1 means that exactly
    // one notification came from it.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer, [observer = observer.get()](NSNotification*) { ++observer->count; }, RKStyleContextWillInvalidateNotification, read);
    read->invalidate();
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
    EXPECT_EQ(observer->count, 1);
    EXPECT_TRUE(read->isInvalidated());
    // An invalidated context no longer has a registry, so callers must expect null here.
    EXPECT_FALSE(read->registry());

    Ref<TQXMLDocument> other = vorn_test::parseDocument("<r><styles/></r>");
    Ref<TQXMLCursor> otherCursor = other->cursor();
    otherCursor->nextChild();
    otherCursor->openElement();
    // The cursor stands on an element of another name, which raises and does not return null.
    EXPECT_EQ(reasonOf([&] { RKStyleContext::contextFromXML(otherCursor, nullptr, nullptr, nullptr, nullptr, nullptr); }),
              "Attempted to initialize a RKStyleContext with a cursor name of 'styles'");
}
