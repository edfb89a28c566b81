/*
 * Checks how variables kept in several domains turn into text, and how attachments that stand for
 * a variable are resolved, written and read back. The fixture builds an owner whose variable
 * manager holds two domains, so a test can give both of them a variable or value under one
 * identifier. Tests first fill the domains, then ask either the manager, through shown(), or a
 * storage built by textWithVariables() and resolved in one of the three modes. The last test sends
 * an attachment through the archive to a second owner with other values.
 */
#include <gtest/gtest.h>

#include "styled-text/Text/TestSupport/StyledXMLFixture.h"
#include "styled-text/Text/Variables/RKVariableTextAttachment.h"
#include "styled-text/Text/WJTextAttributeNames.h"

using namespace style_test;

namespace {

// Puts brackets around the value, so that a text that went through the formatter can be told from
// one that did not: 0.25 shows as "[0.25]".
class BracketingFormatter : public NSFormatter {
public:
    Ref<NSString> stringForObjectValue(NSObject* object) override {
        return NSString::stringWithFormat(NS("[%@]"), object);
    }
};

// Notes the mask and range of every processed edit in order, which lets a test check how many
// edits were processed as well as what they covered.
class EditedRanges : public NSObject, public RKStyledTextStorageProcessEditingObserver {
public:
    std::vector<std::pair<NSUInteger, NSRange>> edits;
    void styledTextStorageDidProcessEditing(RKStyledTextStorage* storage) override {
        edits.emplace_back(storage->editedMask(), storage->editedRange());
    }
    void styledTextStorageDestroyed(RKStyledTextStorage*) override {}
};

// The bases are constructed before the members, so what owner takes from the fixture is ready by
// then.
struct VariableTest : StyledXMLFixture, ::testing::Test {
    TestAttachmentOwner owner{undo};
    Ref<RKVariableDomain> early = make<RKVariableDomain>();
    Ref<RKVariableDomain> late = make<RKVariableDomain>();

    VariableTest() {
        owner.baseStyle = base;
        // The order of these two calls matters: the manager prefers the domain added last, so late
        // hides early wherever both know an identifier.
        owner.variables->addVariableDomain(early);
        owner.variables->addVariableDomain(late);
    }
    std::string shown(const char* identifier) {
        Ref<NSAttributedString> value = owner.variables->attributedStringForVariableIdentifier_attributes(
            NSString::stringWithUTF8String(identifier), nullptr);
        return value ? utf8Of(value->string()) : "<none>";
    }
    static Ref<NSAttributedString> attributed(const char* text) {
        return make<NSAttributedString>(NSString::stringWithUTF8String(text));
    }
    // "a<var>b<var>", each variable attachment for the identifier.
    Ref<RKStyledTextStorage> textWithVariables(NSString* identifier) {
        // The result has four characters: "a" at 0, an attachment at 1, "b" at 2 and an attachment
        // at 3. The resolving test relies on these positions.
        Ref<RKStyledTextStorage> text = storage("a");
        text->appendAttributedString(RKTextAttachment::attributedStringWithAttachment_baseStyle(
            RKVariableTextAttachment::initWithVariableIdentifier_owner(identifier, &owner), base));
        // The "b" gets the attributes of the "a" explicitly, so it does not carry the attachment
        // attribute of the character before it.
        text->appendAttributedString(make<NSAttributedString>(NS("b"), text->attributesAtIndex_effectiveRange(0, nullptr)));
        text->appendAttributedString(RKTextAttachment::attributedStringWithAttachment_baseStyle(
            RKVariableTextAttachment::initWithVariableIdentifier_owner(identifier, &owner), base));
        return text;
    }
};

TEST_F(VariableTest, TheDomainAddedLastWinsAndRemovingItOrItsValueUncoversTheEarlierOne) {
    early->registerVariableWithIdentifier_displayName(NS("who"), NS("Who (early)"));
    early->takeValue_forIdentifier(attributed("Ann"), NS("who"));
    late->registerVariableWithIdentifier_displayName(NS("who"), NS("Who (late)"));
    late->takeValue_forIdentifier(attributed("Bob"), NS("who"));
    EXPECT_EQ(shown("who"), "Bob");
    EXPECT_EQ(utf8Of(owner.variables->variableForIdentifier(NS("who"))->displayName()), "Who (late)");
    // Both registrations are counted, although they share an identifier and one hides the other.
    EXPECT_EQ(owner.variables->allVariables()->count(), 2u);

    // A null value takes the value away but leaves the variable registered, so late still supplies
    // the variable while the value comes from early.
    late->takeValue_forIdentifier(nullptr, NS("who"));
    EXPECT_EQ(shown("who"), "Ann") << "the late variable formats the early value";
    // With the whole domain gone, the display name falls back to the early one too.
    owner.variables->removeVariableDomain(late);
    EXPECT_EQ(utf8Of(owner.variables->variableForIdentifier(NS("who"))->displayName()), "Who (early)");
}

TEST_F(VariableTest, AValueIsFormattedElseTheDefaultElseTheDisplayNameShows) {
    auto formatter = make<BracketingFormatter>();
    early->registerVariableWithIdentifier_displayName_defaultValue_displayValueKeyPath_formatter(
        NS("count"), NS("Count"), NSNumber::numberWithDouble(0.25), nullptr, formatter);
    early->registerVariableWithIdentifier_displayName(NS("name"), NS("Name"));
    // No value has been set yet, so the default is shown, and it passes through the formatter like
    // a set value.
    EXPECT_EQ(shown("count"), "[0.25]");
    early->takeValue_forIdentifier(NSNumber::numberWithDouble(0.5), NS("count"));
    EXPECT_EQ(shown("count"), "[0.5]");
    // This variable has neither a value nor a default, which leaves its display name.
    EXPECT_EQ(shown("name"), "Name");
    // A bare value without a variable is shown as text even when it is not an attributed string.
    early->takeValue_forIdentifier(NSNumber::numberWithInt(7), NS("bare"));
    EXPECT_EQ(shown("bare"), "7");
    EXPECT_EQ(shown("nothing"), "<none>");
}

TEST_F(VariableTest, ResolvingReplacesOrRenamesEachVariableAttachment) {
    early->registerVariableWithIdentifier_displayName(NS("who"), NS("Person"));
    early->takeValue_forIdentifier(attributed("Ann"), NS("who"));
    Ref<RKStyledTextStorage> names = textWithVariables(NS("who"));
    // Mode 2 puts the display name in place of the attachment. The first replacement turns one
    // character into six, so the second attachment has moved from 3 to 8 by the time the text is
    // finished.
    names->resolveVariableAttachments(2);
    EXPECT_EQ(utf8Of(names->string()), "aPersonbPerson");
    EXPECT_EQ(names->attributesAtIndex_effectiveRange(1, nullptr)->count(), 0u) << "display names carry no attributes";

    Ref<RKStyledTextStorage> values = textWithVariables(NS("who"));
    values->resolveVariableAttachments(1);
    EXPECT_EQ(utf8Of(values->string()), "aAnnbAnn");

    Ref<RKStyledTextStorage> unknown = textWithVariables(NS("nobody"));
    // Nothing is registered or set for this identifier, so there is no replacement text and both
    // attachment characters remain.
    unknown->resolveVariableAttachments(2);
    EXPECT_EQ(std::u16string(unknown->characters()), u"a\uFFFCb\uFFFC") << "no variable: the characters stay";

    Ref<RKStyledTextStorage> refreshed = textWithVariables(NS("who"));
    // The value changes after the attachments were made and named "Ann", so finding "Bea" below
    // proves that mode 0 renamed them.
    early->takeValue_forIdentifier(attributed("Bea"), NS("who"));
    EditedRanges observer;
    // Added once the text is complete, so that the edits made while building it are not recorded.
    refreshed->addProcessEditingObserver(&observer);
    refreshed->resolveVariableAttachments(0);
    refreshed->removeProcessEditingObserver(&observer);
    EXPECT_EQ(std::u16string(refreshed->characters()), u"a\uFFFCb\uFFFC");
    // Index 3 is the second attachment, so this also shows that the walk goes on past the first
    // one.
    auto* attachment = cast<RKTextAttachment>(
        refreshed->attributesAtIndex_effectiveRange(3, nullptr)->objectForKey(WJAttachmentAttributeName));
    EXPECT_EQ(utf8Of(attachment->name()), "Bea");
    // Two attachments were renamed, yet one edit is processed for both.
    ASSERT_EQ(observer.edits.size(), 1u);
    EXPECT_EQ(observer.edits[0].first, 1u);
    EXPECT_EQ(observer.edits[0].second, NSMakeRange(0, 4)) << "up to the last attachment";
}

TEST_F(VariableTest, AVariableAttachmentTravelsAsACellOfItsIdentifierAlone) {
    early->takeValue_forIdentifier(attributed("Ann"), NS("who"));
    std::string bytes;
    // The current text "Ann" does not appear in the cell; the identifier is all that is written.
    EXPECT_EQ(written(RKVariableTextAttachment::newTextStorageWithVariableIdentifier_owner(NS("who"), &owner), {}, &bytes),
              "text(p(run(lit(cell[variable=who]))))");

    // A second owner with its own value for the same identifier: the attachment read back must
    // take its name from here and not from the writer.
    TestAttachmentOwner reader{undo};
    Ref<RKVariableDomain> theirs = make<RKVariableDomain>();
    theirs->takeValue_forIdentifier(attributed("Zoe"), NS("who"));
    reader.variables->addVariableDomain(theirs);
    Ref<NSMutableAttributedString> read = readPlain(bytes, RKStyleUnarchiveKeepStyles, {nullptr, &reader});
    auto* attachment = cast<RKVariableTextAttachment>(
        read->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(WJAttachmentAttributeName));
    // Stops the test here if the cast fails, since the lines below use the pointer.
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->owner(), &reader);
    EXPECT_EQ(utf8Of(attachment->name()), "Zoe");
    // The rename runs inside a step of the owner, but the attachment answers no undo manager, so
    // there is nothing to undo afterwards.
    owner.step([&] { attachment->setName(NS("other")); });
    EXPECT_FALSE(undo->canUndo()) << "variable attachments are not undoable";
}

}  // namespace
