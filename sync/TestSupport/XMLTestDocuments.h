#pragma once
// Transaction files written as another device would have written them, for tests of the
// document store.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "file-store/Zip/YJZipArchive.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"

namespace xml_test {

// A transaction zip in the folder whose "contents.xml" holds the elements under the root.
inline void writeTestTransaction(const std::string& folder, const std::string& name, const std::string& elements) {
    std::string text = "<vornix xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\">" + elements + "</vornix>";
    Ref<NSError> error;
    Ref<YJZipArchive> zip =
        YJZipArchive::initWithPath_error(NSString::stringWithUTF8String(folder + "/" + name), &error);
    ASSERT_TRUE(zip) << error->description()->UTF8String();
    ASSERT_TRUE(zip->appendEntryNamed_fileType_contents_date_error(
        NS("contents.xml"), nullptr, NSData::dataWithBytes_length(text.data(), text.size()), nullptr, &error));
    ASSERT_TRUE(zip->close(&error)) << error->description()->UTF8String();
}

// The transaction zips of a document folder, sorted by name.
inline std::vector<std::string> zipNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".zip")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace xml_test
