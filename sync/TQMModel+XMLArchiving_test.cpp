/*
 * Checks the XML vocabulary of the model's entities in both directions. Some tests build objects
 * in the store, export them and search the text; others import a fragment and look at the values
 * it left, and one sends objects through XML into an emptied store. Searching for a whole run of
 * elements, not single ones, also fixes their order and shows that nothing stands between them.
 * The store, context and importer come from XMLStoreTest, and object() fetches what an import made
 * by its identifier.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMAttachment.h"
#include "model/TQMSetting.h"
#include "platform/Foundation/NSFileManager.h"
#include "sync/TestSupport/XMLTestSupport.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

Ref<NSDate> date(const char* text) { return NSDate_TQExtensions::initWithXMLString(NSString::stringWithUTF8String(text)); }

// Turning values into text lets numbers, strings and missing values be compared with one kind of
// expected string, and a null prints instead of crashing the test.
std::string modelStringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

// The dump without the values each device works out for itself from what it holds.
Ref<NSDictionary> withoutTransientValues(NSDictionary* dump) {
    // The dump maps entity names to objects and those to their values. Both levels are rebuilt
    // from copies, so removing the keys leaves the caller's dump as it was.
    Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
    for (const auto& entity : *dump) {
        auto* objects = cast<NSDictionary>(entity.value);
        if (!objects)
            continue;
        Ref<NSMutableDictionary> kept = NSMutableDictionary::dictionary();
        for (const auto& object : *objects) {
            Ref<NSMutableDictionary> values = NSMutableDictionary::dictionaryWithDictionary(cast<NSDictionary>(object.value));
            values->removeObjectForKey(TQMRankPathKey);
            values->removeObjectForKey(TQMHierarchicalNameKey);
            kept->setObject_forKey(values, object.key);
        }
        result->setObject_forKey(kept, entity.key);
    }
    return result;
}

class EntityVocabularyTest : public XMLStoreTest {};

TEST_F(EntityVocabularyTest, TaskIsWrittenInElementOrderLeavingDefaultsOut) {
    TQMContext* home = contextObject("ctx1");
    TQMTask* parent = task("parent1");
    // Three of these values must not show up in the element: a modified date equal to the added
    // one, an estimate of 0 minutes, and sequential set to yes, which is also what a task without
    // an order element reads as.
    TQMTask* child = task("child1", {{TQMDateAddedKey, date("2012-05-17T10:11:12.345Z")},
                                     {TQMCreationOrdinalKey, NSNumber::numberWithInt(7)},
                                     {TQMDateModifiedKey, date("2012-05-17T10:11:12.345Z")},
                                     {TQMContextKey, home},
                                     {TQMDateDueKey, date("2013-01-02T03:04:05.000Z")},
                                     {TQMEstimatedMinutesKey, NSNumber::numberWithInt(0)},
                                     {TQMFlaggedKey, yes()},
                                     {TQMSequentialKey, yes()},
                                     {TQMRankKey, NSNumber::numberWithInt(-3)}});
    child->setParent(parent);
    std::string xml = utf8(exportObjects({child}));
    // The text runs from the opening to the closing tag, so one extra element anywhere in it would
    // fail the test. The parent and the context are not exported themselves and appear only as
    // idrefs.
    EXPECT_NE(xml.find("<task id=\"child1\"><task idref=\"parent1\"/><added order=\"7\">2012-05-17T10:11:12.345Z</added>"
                       "<name>child1</name><rank>-3</rank><context idref=\"ctx1\"/><due>2013-01-02T03:04:05.000Z</due>"
                       "<flagged>true</flagged></task>"),
              std::string::npos)
        << xml;
}

TEST_F(EntityVocabularyTest, DeletedObjectCarriesOnlyItsIdentifierAndOperation) {
    // The flag gives the task a value that an ordinary element would carry, so its absence from
    // the deletion means something.
    TQMTask* gone = task("gone1", {{TQMFlaggedKey, yes()}});
    std::string xml = utf8(exportObjects({gone}, true, {{gone, XMLOperationDelete}}));
    EXPECT_NE(xml.find("<task id=\"gone1\" op=\"delete\"/>"), std::string::npos) << xml;
}

TEST_F(EntityVocabularyTest, TaskRoundTripsThroughItsElement) {
    // The values are mostly set away from what a reader assumes for a missing element, so that one
    // lost on the way shows up as a difference.
    TQMContext* home = contextObject("ctx1", {{TQMActiveKey, no()}});
    TQMProjectInfo* info = project("proj1", {{TQMContainsSingletonActionsKey, yes()},
                                            {TQMReviewRepetitionStringKey, NS("@2w")},
                                            {TQMStatusKey, NS("inactive")}});
    TQMTask* action = task("act1", {{TQMContextKey, home},
                                    {TQMSequentialKey, no()},
                                    {TQMEstimatedMinutesKey, NSNumber::numberWithInt(25)},
                                    {TQMRepetitionRuleStringKey, NS("FREQ=DAILY;INTERVAL=3")},
                                    {TQMRepetitionMethodStringKey, NS("fixed")},
                                    {TQMNoteXMLDataKey, dataOf("<text><p><run><lit>a  b</lit></run></p></text>")}});
    action->setParent(info->task());
    // A next review date equal to the calculated one is not written; the reader has to calculate
    // the same date again for the dumps to match.
    info->setNextReviewDate(info->calculatedNextReviewDate());
    ASSERT_TRUE(save());
    Ref<NSData> xml = exportObjects({home, info->task(), action}, false);
    Ref<NSError> error;
    // Taken before the store closes, since the object pointers above belong to that store. The
    // dump and the XML are held by reference and outlive it.
    Ref<NSDictionary> before = withoutTransientValues(context->dumpAsDictionary(&error));

    closeStore();
    // With the database file gone the reopened store starts empty, so whatever the second dump
    // holds must have come from the XML.
    ASSERT_TRUE(NSFileManager::defaultManager()->removeItemAtPath_error(NSString::stringWithUTF8String(folder.path("cache.db")), nullptr));
    openStore();
    // Both are made again because the old ones were built on the context and model of the closed
    // store.
    configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
    importer = make<ExistingObjectsImporter>(context, configuration, NS("t.zip"));
    ASSERT_TRUE(importer->readXMLData_fileURL_error(xml, nullptr, &error)) << modelStringOf(error);
    ASSERT_TRUE(save(&error)) << modelStringOf(error);
    Ref<NSDictionary> after = withoutTransientValues(context->dumpAsDictionary(&error));
    // Only the entities that were exported are compared. The double space inside the note's text
    // is part of that comparison.
    for (NSString* entity : {TQMTaskEntityName, TQMProjectInfoEntityName, TQMContextEntityName})
        EXPECT_TRUE(before->objectForKey(entity)->isEqual(after->objectForKey(entity)))
            << utf8(xml) << "\n" << modelStringOf(before->objectForKey(entity)) << "\n" << modelStringOf(after->objectForKey(entity));
}

TEST_F(EntityVocabularyTest, OlderFormsAreStillRead) {
    struct Case {
        // Placed inside a task element. An interval of type "week" and count 2 reads as "@2w",
        // while an unknown type with count 0 falls back to "@1d"; text such as "~3m" is taken as
        // it stands. A missing order reads as sequential, the same as "serial".
        const char* elements;
        NSString* key;
        // The value's description, so yes and no appear as "1" and "0". An old repeat of "~2d"
        // becomes the rule FREQ=DAILY;INTERVAL=2 and "@1w" the method "fixed", but a
        // repetition-rule next to a repeat wins. A project element overrides an inbox mark, and
        // the unused actual-minutes must not keep "flagged" from being read.
        const char* expected;
    } cases[] = {
        {"<project><review-interval type=\"week\" count=\"2\"/></project>", TQMReviewRepetitionStringKey, "@2w"},
        {"<project><review-interval type=\"fortnight\" count=\"0\"/></project>", TQMReviewRepetitionStringKey, "@1d"},
        {"<project><review-interval>~3m</review-interval></project>", TQMReviewRepetitionStringKey, "~3m"},
        {"<project><status>done</status></project>", TQMStatusKey, "done"},
        {"<name>n</name><order>parallel</order>", TQMSequentialKey, "0"},
        {"<name>n</name><order>serial</order>", TQMSequentialKey, "1"},
        {"<name>n</name>", TQMSequentialKey, "1"},
        {"<name>n</name><actual-minutes>5</actual-minutes><flagged>true</flagged>", TQMFlaggedKey, "1"},
        {"<name>n</name><repeat>@1w</repeat>", TQMRepetitionMethodStringKey, "fixed"},
        {"<name>n</name><repeat>~2d</repeat>", TQMRepetitionRuleStringKey, "FREQ=DAILY;INTERVAL=2"},
        {"<name>n</name><repeat>@1w</repeat><repetition-rule>FREQ=YEARLY</repetition-rule>",
         TQMRepetitionRuleStringKey, "FREQ=YEARLY"},
        {"<project/><inbox/>", TQMInInboxKey, "0"},
        {"<inbox/>", TQMInInboxKey, "1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.elements);
        // The position in the table makes the key, t0 for the first case, so every case gets a
        // fresh task. The loop has to bind by reference for this subtraction to work.
        std::string key = "t" + std::to_string(&test - cases);
        Ref<NSError> error;
        ASSERT_TRUE(import("<task id=\"" + key + "\">" + test.elements + "</task>", &error)) << modelStringOf(error);
        auto* read = object<TQMTask>(TQMTaskEntityName, key.c_str());
        ASSERT_TRUE(read);
        NSObject* holder = read;
        // These two keys belong to the project info and not to the task. Comparing pointers is
        // enough because the table uses the same constants.
        if (test.key == TQMReviewRepetitionStringKey || test.key == TQMStatusKey)
            holder = read->projectInfo();
        ASSERT_TRUE(holder);
        EXPECT_EQ(modelStringOf(holder->valueForKey(test.key)), test.expected);
    }
}

TEST_F(EntityVocabularyTest, NoteOfPlainTextBecomesANoteOfThatText) {
    // The two spaces after "Call" have to survive, so the text must not be collapsed on its way
    // into the note.
    ASSERT_TRUE(import("<task id=\"t1\"><name>n</name><note>Call  http://example.com today</note></task>"));
    auto* read = object<TQMTask>(TQMTaskEntityName, "t1");
    EXPECT_EQ(modelStringOf(read->plainTextNote()), "Call  http://example.com today");
    std::string bytes = utf8(cast<NSData>(read->valueForKey(TQMNoteXMLDataKey)));
    // The stored bytes must hold a text element and not the bare characters, as this is the form
    // the writer puts back out.
    EXPECT_NE(bytes.find("<text"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("http://example.com"), std::string::npos) << bytes;
}

TEST_F(EntityVocabularyTest, ProjectArrivingWithoutItsElementBecomesAnAction) {
    TQMProjectInfo* info = project("p1");
    ASSERT_TRUE(save());
    Ref<NSError> error;
    // An update without a project element means that the task is no longer a project, not that its
    // project is unchanged. The project is saved beforehand so that the import meets an existing
    // one.
    ASSERT_TRUE(import("<task id=\"p1\" op=\"update\"><name>now an action</name></task>", &error)) << modelStringOf(error);
    auto* task = object<TQMTask>(TQMTaskEntityName, "p1");
    EXPECT_FALSE(task->projectInfo());
    // Asked before the save below, which then has to succeed with the project info gone.
    EXPECT_TRUE(info->isDeleted());
    EXPECT_TRUE(save(&error)) << modelStringOf(error);
}

TEST_F(EntityVocabularyTest, ProjectReviewDates) {
    TQMProjectInfo* info = project("p1", {{TQMReviewRepetitionStringKey, NS("~1w")},
                                          {TQMLastReviewDateKey, date("2012-05-14T00:00:00.000Z")}});
    // The date now agrees with the interval and the last review, so it can be worked out again and
    // is expected to be left out.
    info->setNextReviewDate(info->calculatedNextReviewDate());
    std::string xml = utf8(exportObjects({info->task()}));
    EXPECT_EQ(xml.find("next-review"), std::string::npos) << xml;
    // Moved by hand, it no longer follows the interval and is written.
    info->setNextReviewDate(date("2030-01-02T12:00:00.000Z"));
    xml = utf8(exportObjects({info->task()}));
    EXPECT_NE(xml.find("<next-review>"), std::string::npos) << xml;

    ASSERT_TRUE(import("<task id=\"p2\"><project><last-review>2012-05-14T00:00:00.000Z</last-review>"
                       "<review-interval>~1w</review-interval></project></task>"));
    // No next-review element came with p2, so the reader must have calculated the date, counting
    // one "~1w" interval from the last review given in the XML.
    TQMProjectInfo* read = object<TQMTask>(TQMTaskEntityName, "p2")->projectInfo();
    EXPECT_TRUE(VYVValuesAreEqual(read->valueForKey(TQMNextReviewDateKey),
                                  read->calculatedNextReviewDateAfterDate(date("2012-05-14T00:00:00.000Z"))));
}

TEST_F(EntityVocabularyTest, ContextLocationAndActivity) {
    // Both flags are written inverted: active no becomes hidden true, and allowing next actions no
    // becomes prohibits-next-action true. With only a radius set, the location has no other
    // attributes.
    TQMContext* place = contextObject("c1", {{TQMRadiusKey, NSNumber::numberWithDouble(0.25)},
                                             {TQMActiveKey, no()},
                                             {TQMAllowsNextActionKey, no()}});
    std::string xml = utf8(exportObjects({place}));
    EXPECT_NE(xml.find("<hidden>true</hidden><prohibits-next-action>true</prohibits-next-action>"
                       "<location radius=\"0.25\"/>"),
              std::string::npos)
        << xml;
    // An empty location name is stored as no value at all. The flags are missing here, so the
    // context must come out active and allowing next actions.
    ASSERT_TRUE(import("<context id=\"c2\"><location name=\"\" latitude=\"51.5\"/></context>"));
    VYVObject* read = object(TQMContextEntityName, "c2");
    EXPECT_FALSE(read->valueForKey(TQMLocationNameKey));
    EXPECT_EQ(modelStringOf(read->valueForKey(TQMLatitudeKey)), "51.5");
    EXPECT_EQ(modelStringOf(read->valueForKey(TQMActiveKey)), "1");
    EXPECT_EQ(modelStringOf(read->valueForKey(TQMAllowsNextActionKey)), "1");
}

TEST_F(EntityVocabularyTest, APlaceIsWrittenWithEverySingleFloatDigit) {
    // Six significant digits move a place by metres; nine give back the single float exactly.
    const double latitude = 48.849663, longitude = 2.353413, radius = 0.123456789;
    TQMContext* place = contextObject("c1", {{TQMLatitudeKey, NSNumber::numberWithDouble(latitude)},
                                             {TQMLongitudeKey, NSNumber::numberWithDouble(longitude)},
                                             {TQMRadiusKey, NSNumber::numberWithDouble(radius)}});
    const std::string xml = utf8(exportObjects({place}));
    auto written = [&](const std::string& attribute) {
        // The leading space and the trailing =" make sure that a whole attribute name is matched.
        // For "latitude" the number starts 8 + 3 = 11 characters on, past the space, the equals
        // sign and the quote, and strtof stops at the closing quote. A missing attribute gives -1,
        // which none of the expected values equals.
        const size_t at = xml.find(" " + attribute + "=\"");
        return at == std::string::npos ? -1.0f : std::strtof(xml.c_str() + at + attribute.size() + 3, nullptr);
    };
    // Exact equality is intended: both sides are single floats, and nine digits are enough to get
    // the same one back.
    EXPECT_EQ(written("latitude"), float(latitude)) << xml;
    EXPECT_EQ(written("longitude"), float(longitude)) << xml;
    EXPECT_EQ(written("radius"), float(radius)) << xml;
}

TEST_F(EntityVocabularyTest, AttachmentOwners) {
    // The owners come first in the fragment. The older owner-idref stands for a task only: a2
    // finds t1, while a3 names a folder and ends up without an owner, yet is kept and its name is
    // still read.
    ASSERT_TRUE(import("<folder id=\"f1\"/><task id=\"t1\"/>"
                       "<attachment id=\"a1\"><folder idref=\"f1\"/><name>by folder</name></attachment>"
                       "<attachment id=\"a2\"><owner-idref>t1</owner-idref><name>old form</name></attachment>"
                       "<attachment id=\"a3\"><owner-idref>f1</owner-idref><name>not a task</name></attachment>"));
    EXPECT_EQ(object(TQMAttachmentEntityName, "a1")->valueForKey(TQMFolderKey).get(), object(TQMFolderEntityName, "f1"));
    EXPECT_EQ(object(TQMAttachmentEntityName, "a2")->valueForKey(TQMTaskKey).get(), object(TQMTaskEntityName, "t1"));
    VYVObject* orphan = object(TQMAttachmentEntityName, "a3");
    EXPECT_FALSE(orphan->valueForKey(TQMTaskKey));
    EXPECT_FALSE(orphan->valueForKey(TQMFolderKey));
    EXPECT_EQ(modelStringOf(orphan->valueForKey(TQMNameKey)), "not a task");
}

TEST_F(EntityVocabularyTest, SettingValueTravelsAsPropertyList) {
    // The setting's key is its identifier, so it appears as the id attribute. No dates are set,
    // which puts the plist directly after the opening tag.
    auto* setting = cast<TQMSetting>(insert(TQMSettingEntityName, "DueSoonInterval"));
    setting->setValue(NSNumber::numberWithInt(3600));
    std::string xml = utf8(exportObjects({setting}));
    EXPECT_NE(xml.find("<setting id=\"DueSoonInterval\"><plist version=\"1.0\"><integer>3600</integer></plist>"
                       "</setting>"),
              std::string::npos)
        << xml;

    // S1 has a date before its value and S2 does not, so the plist must be found in either
    // position.
    ASSERT_TRUE(import("<setting id=\"S1\"><added>2012-05-14T00:00:00.000Z</added>"
                       "<plist version=\"1.0\"><string>x</string></plist></setting>"
                       "<setting id=\"S2\"><plist version=\"1.0\"><string>y</string></plist></setting>"));
    EXPECT_EQ(modelStringOf(object<TQMSetting>(TQMSettingEntityName, "S1")->value()), "x");
    // An update without a plist clears the value; the "y" stored just before must not remain.
    ASSERT_TRUE(import("<setting id=\"S2\" op=\"update\"/>"));
    EXPECT_FALSE(object<TQMSetting>(TQMSettingEntityName, "S2")->valueData());
}

}  // namespace
