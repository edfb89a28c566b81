#include "platform/Foundation/NSBundle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Foundation/TestSupport/TemporaryFolder.h"

using namespace vorn_test;

TEST(NSBundle, LooksTextsUpInItsStringsTablesWithTheValueAndTheKeyAsFallbacks) {
    TemporaryFolder folder;
    std::ofstream(folder.path("Errors.strings")) << "\xEF\xBB\xBF/* the save */\n\"Unable to save.\" = \"Speichern unm\xC3\xB6glich.\";\n";
    std::ofstream(folder.path("Broken.strings")) << "\"Unable to save.\" = ";
    std::ofstream(folder.path("Localizable.strings")) << "\"Done\" = \"Fertig\";";
    Ref<NSBundle> bundle = make<NSBundle>(NSString::stringWithUTF8String(folder.root()));
    struct Case {
        NSString* key;
        NSString* value;
        NSString* table;
        const char* expected;
    } cases[] = {
        {NS("Unable to save."), NS("Unable to save."), NS("Errors"), "Speichern unm\xC3\xB6glich."},
        {NS("Unable to fetch."), NS("Unable to fetch."), NS("Errors"), "Unable to fetch."},
        {NS("Unable to fetch."), NS(""), NS("Errors"), "Unable to fetch."},
        {NS("Unable to fetch."), NS("fallback"), NS("Missing"), "fallback"},
        {NS("Unable to save."), nullptr, NS("Broken"), "Unable to save."},
        {NS("Done"), nullptr, nullptr, "Fertig"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bundle->localizedStringForKey_value_table(c.key, c.value, c.table)->UTF8String(), c.expected)
            << c.key->UTF8String();
}
