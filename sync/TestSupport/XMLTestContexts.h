#pragma once
// Contexts as the sync tests' devices make and compare them: one saved transaction per context,
// and the sorted names a store's editing context finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"

namespace xml_test {

inline std::string textOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

// Inserts a context with the key and name and saves it as a transaction of its own.
inline void addSavedContext(XMLDataStore* store, const char* key, const char* name) {
    Ref<VYVObject> inserted = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
        TQMContextEntityName, store->editingContext(), NSString::stringWithUTF8String(key));
    inserted->setValue_forKey(NSString::stringWithUTF8String(name), TQMNameKey);
    Ref<NSError> error;
    ASSERT_TRUE(store->saveTransaction(&error)) << textOf(error);
}

// The names of the contexts the store's editing context finds, sorted.
inline std::vector<std::string> contextNames(XMLDataStore* store) {
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(store->model()->entityNamed(TQMContextEntityName));
    Ref<NSError> error;
    Ref<NSMutableArray> found = store->editingContext()->executeFetchRequest_error(request, &error);
    std::vector<std::string> names;
    for (NSUInteger index = 0; found && index < found->count(); ++index)
        names.push_back(textOf(found->objectAtIndex(index)->valueForKey(TQMNameKey)));
    std::sort(names.begin(), names.end());
    return names;
}

// A device's first document: folder "A" in the test's folder, its log one root transaction holding
// the context "Office".
inline void writeDeviceWithOneContext(const vorn_test::TemporaryFolder& folder) {
    std::filesystem::create_directories(folder.path("A"));
    writeTestTransaction(folder.path("A"), "00000000000000=ROOT+d0.zip",
                         "<context id=\"c0\"><name>Office</name></context>");
}

// That document attached to a new store and its owner; call under ASSERT_NO_FATAL_FAILURE.
inline void attachDeviceWithOneContext(const vorn_test::TemporaryFolder& folder, Ref<XMLTestDataStoreOwner>& owner,
                                       Ref<XMLDataStore>& store) {
    writeDeviceWithOneContext(folder);
    owner = make<XMLTestDataStoreOwner>(folder.url("A/"));
    store = make<XMLDataStore>();
    ASSERT_TRUE(store->initWithOwner_liveFetchClass(owner.get(), nullptr));
    Ref<NSError> error;
    ASSERT_TRUE(store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
        folder.url("A/"), false, owner.get(), NSMutableArray::array(), &error))
        << textOf(error);
}

}  // namespace xml_test
