// An action with a sub-action copied from one document's list and pasted into a project of a
// second document: the paste is one transaction of the second document, which Python's zipfile
// reads and xmllint parses, and which holds the pasted subtree under the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Controllers/ActionCell.h"
#include "app/TestSupport/OutlineListFixture.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "sync/TestSupport/XMLTestDocuments.h"

namespace {

using Lines = std::vector<std::string>;

// Input: one zip a line. Output for each: "xmllint OK" or its complaint, then "task NAME PARENT"
// for each task element: the parent's name when the zip holds the parent, its identifier when
// not, "-" for none.
const char* const pastedZipModel = R"PY(
import subprocess, sys, tempfile, zipfile
import xml.etree.ElementTree as ElementTree

NAMESPACE = "{http://www.tarvelworks.com/namespace/Vornix/v1}"
for line in sys.stdin:
    with zipfile.ZipFile(line.strip()) as archive:
        contents = archive.read("contents.xml")
    with tempfile.NamedTemporaryFile(suffix=".xml") as copy:
        copy.write(contents)
        copy.flush()
        checked = subprocess.run(["xmllint", "--noout", copy.name], capture_output=True, text=True)
    print("xmllint", "OK" if checked.returncode == 0 else checked.stderr.replace("\n", " "))
    root = ElementTree.fromstring(contents)
    tasks = [element for element in root if element.tag == NAMESPACE + "task"]
    names = {}
    for element in tasks:
        name = element.find(NAMESPACE + "name")
        names[element.get("id")] = name.text if name is not None else ""
    for element in tasks:
        parent = element.find(NAMESPACE + "task")
        reference = parent.get("idref") if parent is not None else None
        print("task", names[element.get("id")], names.get(reference, reference or "-"))
)PY";

using OutlinePaste_Integration = vorn_test::OutlineListFixture;

TEST_F(OutlinePaste_Integration, AnActionPastedIntoAnotherDocumentIsOneTransactionHoldingItsSubtree) {
    TQMProjectInfo* work = project("work");
    TQMTask* parent = action("Paint the fence", work->task());
    action("Buy brushes", parent);
    save();
    Ref<ActionCell> cell = make<ActionCell>(UITableViewCellStyleDefault, NS("ActionCell"));
    cell->setAction(parent);
    showList(work)->copyActionCell(cell);

    // The second document, with a project of its own, becomes the delegate's.
    Ref<xml_test::XMLTestDataStoreOwner> otherOwner;
    Ref<XMLDataStore> other = newDocument("Other.vornx", otherOwner);
    ASSERT_TRUE(other);
    Ref<XMLDataStore> first = store;
    store = other;
    context = other->editingContext();
    controller->useDataStore(other);
    TQMProjectInfo* garden = project("Garden");
    save();
    const std::string package = folder.path("Other.vornx");
    const std::vector<std::string> before = xml_test::zipNames(package);

    showList(garden)->pasteActionIntoProject(garden);
    // The store was handed to the delegate rather than opened by it, so the save that ends the
    // paste's event is the test's.
    save();
    std::vector<std::string> after = xml_test::zipNames(package);
    first->invalidate();
    ASSERT_EQ(after.size(), before.size() + 1) << "the paste is one transaction";
    // Names carry their date to the second only: the new one is the name that was not there.
    std::string pasted;
    for (const std::string& name : after)
        if (std::find(before.begin(), before.end(), name) == before.end())
            pasted = package + "/" + name;

    int status = -1;
    Lines read = vorn_test::runPython(pastedZipModel, {pasted}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read[0], "xmllint OK");
    const Lines tasks(read.begin() + 1, read.end());
    auto has = [&](const std::string& line) { return std::find(tasks.begin(), tasks.end(), line) != tasks.end(); };
    // The project's own task is "Garden" by name and by identifier.
    EXPECT_TRUE(has("task Paint the fence Garden"))
        << "the pasted action goes under the project's own task: " << testing::PrintToString(tasks);
    EXPECT_TRUE(has("task Buy brushes Paint the fence")) << "its sub-action comes with it: " << testing::PrintToString(tasks);
}

}  // namespace
