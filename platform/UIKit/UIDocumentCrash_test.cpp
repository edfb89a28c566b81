// A save killed at each change it makes to the file system leaves the old document or the new
// one whole, never a mix and never nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/TestSupport/KilledAtFileStep.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIDocument.h"

namespace {

namespace fs = std::filesystem;

// Writes given contents: the save's own write, run without the document's queues, which a
// forked child does not have.
class ContentsDocument : public UIDocument {
public:
    using UIDocument::UIDocument;
    Ref<NSObject> contentsForType_error(NSString*, Ref<NSError>*) override { return contents; }
    bool loadFromContents_ofType_error(NSObject*, NSString*, Ref<NSError>*) override { return true; }
    Ref<NSObject> contents;
};

Ref<NSData> dataOf(const std::string& text) { return NSData::dataWithBytes_length(text.data(), NSUInteger(text.size())); }

Ref<NSObject> packageOf(const std::map<std::string, std::string>& files) {
    auto children = NSMutableDictionary::dictionary();
    for (const auto& [name, text] : files)
        children->setObject_forKey(NSFileWrapper::initRegularFileWithContents(dataOf(text).get()).get(),
                                   NSString::stringWithUTF8String(name).get());
    return Ref<NSObject>(NSFileWrapper::initDirectoryWithFileWrappers(children.get()).get());
}

// What is at the path: a file's text, or a folder's files as "name=text;" in name order.
std::string snapshot(const std::string& path) {
    if (!fs::exists(path))
        return "<missing>";
    auto read = [](const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    if (!fs::is_directory(path))
        return read(path);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(path))
        files[entry.path().filename().string()] = read(entry.path());
    std::string text;
    for (const auto& [name, contents] : files)
        text += name + "=" + contents + ";";
    return text;
}

}  // namespace

TEST(UIDocumentCrash, ASaveKilledAtAnyStepLeavesTheOldOrTheNewDocumentWhole) {
    struct Case {
        const char* name;
        Ref<NSObject> before;
        Ref<NSObject> after;
    };
    const Case cases[] = {
        {"a file", Ref<NSObject>(dataOf(std::string(20000, 'o')).get()), Ref<NSObject>(dataOf(std::string(30000, 'n')).get())},
        {"a package", packageOf({{"a", "old a"}, {"gone", "old only"}}), packageOf({{"a", "new a"}, {"b", "new b"}})},
    };
    for (const Case& c : cases) {
        vorn_test::TemporaryFolder folder("killed-save");
        Ref<NSURL> url = folder.url("Doc.item");
        auto document = make<ContentsDocument>(url.get());
        auto save = [&](NSObject* contents) {
            return document->writeContents_toURL_forSaveOperation_originalContentsURL_error(contents, url.get(), UIDocumentSaveForOverwriting,
                                                                                           url.get(), nullptr);
        };
        const std::string path = url->path()->UTF8String();
        ASSERT_TRUE(save(c.after.get())) << c.name;
        const std::string newer = snapshot(path);
        fs::remove_all(path);
        ASSERT_TRUE(save(c.before.get())) << c.name;
        const std::string older = snapshot(path);
        int steps = 0;
        for (; steps < 200; ++steps) {
            // Whatever a killed save left beside the document, the next save still succeeds.
            fs::remove_all(path);
            ASSERT_TRUE(save(c.before.get())) << c.name << " after a save killed at step " << steps - 1;
            bool finished = vorn_test::finishesBeforeFileStep(steps, [&] {
                if (!save(c.after.get()))
                    _exit(1);
            });
            std::string left = snapshot(path);
            EXPECT_TRUE(left == older || left == newer) << c.name << " killed at step " << steps << ": " << left;
            if (finished)
                break;
        }
        EXPECT_GT(steps, 1) << c.name;
        EXPECT_LT(steps, 200) << c.name;
    }
}
