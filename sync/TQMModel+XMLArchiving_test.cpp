#include <gtest/gtest.h>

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

std::string stringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

// The dump without the values each device works out for itself from what it holds.
Ref<NSDictionary> withoutTransientValues(NSDictionary* dump) {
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
    EXPECT_NE(xml.find("<task id=\"child1\"><task idref=\"parent1\"/><added order=\"7\">2012-05-17T10:11:12.345Z</added>"
                       "<name>child1</name><rank>-3</rank><context idref=\"ctx1\"/><due>2013-01-02T03:04:05.000Z</due>"
                       "<flagged>true</flagged></task>"),
              std::string::npos)
        << xml;
}

TEST_F(EntityVocabularyTest, DeletedObjectCarriesOnlyItsIdentifierAndOperation) {
    TQMTask* gone = task("gone1", {{TQMFlaggedKey, yes()}});
    std::string xml = utf8(exportObjects({gone}, true, {{gone, XMLOperationDelete}}));
    EXPECT_NE(xml.find("<task id=\"gone1\" op=\"delete\"/>"), std::string::npos) << xml;
}

TEST_F(EntityVocabularyTest, TaskRoundTripsThroughItsElement) {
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
    info->setNextReviewDate(info->calculatedNextReviewDate());
    ASSERT_TRUE(save());
    Ref<NSData> xml = exportObjects({home, info->task(), action}, false);
    Ref<NSError> error;
    Ref<NSDictionary> before = withoutTransientValues(context->dumpAsDictionary(&error));

    closeStore();
    ASSERT_TRUE(NSFileManager::defaultManager()->removeItemAtPath_error(NSString::stringWithUTF8String(folder.path("cache.db")), nullptr));
    openStore();
    configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), unparsedTextDocumentClass());
    importer = make<ExistingObjectsImporter>(context, configuration, NS("t.zip"));
    ASSERT_TRUE(importer->readXMLData_fileURL_error(xml, nullptr, &error)) << stringOf(error);
    ASSERT_TRUE(save(&error)) << stringOf(error);
    Ref<NSDictionary> after = withoutTransientValues(context->dumpAsDictionary(&error));
    for (NSString* entity : {TQMTaskEntityName, TQMProjectInfoEntityName, TQMContextEntityName})
        EXPECT_TRUE(before->objectForKey(entity)->isEqual(after->objectForKey(entity)))
            << utf8(xml) << "\n" << stringOf(before->objectForKey(entity)) << "\n" << stringOf(after->objectForKey(entity));
}

}  // namespace
