// A writer process for the object database's tests that run several on one file:
//
//   vyv_row_writer PATH PREFIX COUNT
//
// connects to the database at PATH (made with the fixture model's schema when missing), then
// COUNT times inserts a context whose key is PREFIX-N and saves it, printing "saved KEY" once the
// save returned. Every tenth save it disconnects and connects again, so that connecting meets the
// other writers' saves too. Exit status 0; on the first failure it prints "error TEXT" and ends
// with 1.
#include <cstdio>
#include <string>

#include "platform/Foundation/Foundation.h"

#include "object-database/TestSupport/VYVTestModel.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/NSDate.h"

namespace {

int failed(const char* step, NSError* error) {
    std::printf("error %s: %s\n", step, error ? error->description()->UTF8String().c_str() : "(no error)");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc != 4) {
        std::fprintf(stderr, "usage: vyv_row_writer PATH PREFIX COUNT\n");
        return 64;
    }
    Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(argv[1]));
    std::string prefix = argv[2];
    int count = std::stoi(argv[3]);
    Ref<VYVModel> model = vorn_test::fixtureModel();
    Ref<VYVDatabase> database;
    Ref<VYVEditingContext> context;
    for (int index = 0; index < count; ++index) {
        if (index % 10 == 0) {
            if (context)
                context->reset();
            Ref<NSError> error;
            if (database && !database->disconnect(&error))
                return failed("disconnect", error);
            database = make<VYVDatabase>(model);
            if (!database->connectToURL_error(url, &error))
                return failed("connect", error);
            context = make<VYVEditingContext>()->initWithDatabase(database);
        }
        Ref<NSString> key = NSString::stringWithUTF8String(prefix + "-" + std::to_string(index));
        Ref<VYVObject> row = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            NS("Context"), context, key);
        row->setValue_forKey(key, NS("name"));
        Ref<NSError> error;
        if (!context->saveWithDate_error(NSDate::date(), &error))
            return failed("save", error);
        std::printf("saved %s\n", key->UTF8String().c_str());
    }
    context->reset();
    return 0;
}
