/*
 * Saves a few objects in a test store, exports the context through DocumentCacheXMLExporter and
 * checks the XML as text. exportContext makes the text and elementIDs reduces it to strings such
 * as "task:a1", which the tests compare with the objects expected to be live.
 */
#include "sync/XMLData/DocumentCacheXMLExporter.h"

#include <gtest/gtest.h>

#include <regex>

#include "sync/TestSupport/XMLTestSupport.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

class DocumentCacheXMLExporterTest : public XMLStoreTest {
protected:
    std::string exportContext() {
        Ref<DocumentCacheXMLExporter> exporter = make<DocumentCacheXMLExporter>(context, configuration);
        exporter->setCompressesXML(true);
        Ref<NSError> error;
        Ref<NSData> data = exporter->generateXMLData(&error);
        EXPECT_TRUE(data) << (error ? error->description()->UTF8String() : "");
        return utf8(data);
    }

    // Each "id" of the document's tasks, contexts and folders with its element name, in document
    // order (a fresh store has settings of its own).
    static std::vector<std::string> elementIDs(const std::string& xml) {
        std::vector<std::string> found;
        // The id must follow the element name directly, so a reference such as <task idref="p1"/>
        // isn't counted as an object.
        std::regex element("<(task|context|folder) id=\"([^\"]+)\"");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it)
            found.push_back((*it)[1].str() + ":" + (*it)[2].str());
        return found;
    }
};

TEST_F(DocumentCacheXMLExporterTest, WritesEveryLiveObjectOnceAsAnInsertWithItsContainers) {
    TQMFolder* work = folderObject("f1");
    TQMProjectInfo* plan = project("p1", {{TQMFolderKey, work}});
    TQMTask* action = task("a1");
    action->setParent(plan->task());
    TQMTask* gone = task("a2");
    contextObject("c1");
    ASSERT_TRUE(save());
    ASSERT_TRUE(context->deleteObject_error(gone, nullptr));
    // The deletion of a2 is saved before the export, so the fetch has only live objects to return.
    ASSERT_TRUE(save());

    std::string xml = exportContext();
    std::vector<std::string> ids = elementIDs(xml);
    // Sorting takes the writing order out of the comparison but keeps duplicates, so an object
    // written twice would still fail it.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"context:c1", "folder:f1", "task:a1", "task:p1"})) << xml;
    // An insert is written without an op attribute.
    EXPECT_EQ(xml.find(" op=\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<task idref=\"p1\"/>"), std::string::npos) << "the action's parent";
    EXPECT_NE(xml.find("<folder idref=\"f1\"/>"), std::string::npos) << "the project's folder";
}

TEST_F(DocumentCacheXMLExporterTest, EmptyEditingContextWritesNoObjects) {
    std::string xml = exportContext();
    EXPECT_TRUE(elementIDs(xml).empty()) << xml;
}

}  // namespace
