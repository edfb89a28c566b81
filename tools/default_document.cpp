// Writes the document a new database starts with ("Default.vornx" among the resources): a few
// folders with projects and their actions, contexts, inbox actions and the order of the built-in
// perspectives. It is written by the
// store's own new-document writer at build time, so it always speaks the current vocabulary.
//
// default_document <resources folder> <output package> <scratch folder>
// The scratch folder becomes the container of this run; the output must not exist yet.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "foundation/Preferences/TQBundleRegistry.h"
#include "model/TQMContext.h"
#include "model/TQMDataStoreOwner.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspectiveWrapper.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTask.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/NSURL.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

struct ProjectText {
    const char* name;
    bool sequential;
    std::initializer_list<const char*> actions;
};

struct FolderText {
    const char* name;
    std::initializer_list<ProjectText> projects;
};

// What a new user finds: enough to see how folders, projects and contexts relate.
const FolderText DefaultFolders[] = {
    {"Home",
     {{"Tidy the garage", true, {"Sort the shelves", "Take old paint to the recycling centre", "Sweep the floor"}},
      {"Plan the summer holiday", false, {"Compare train times", "Ask the neighbours to water the plants"}}}},
    {"Work",
     {{"Quarterly report", true, {"Collect the figures", "Write the summary", "Send the draft for comments"}},
      {"Errands for the office", false, {"Order printer paper"}}}},
};

const char* const DefaultContexts[] = {"Errands", "Calls", "Computer", "Home", "Office"};

const char* const DefaultInboxActions[] = {
    "Try Vornix: tap an action's check box to complete it",
    "Move this action into a project or give it a context",
};

// The sidebar shows its Perspectives row only once the perspective order differs from the
// registered one (none): the built-in perspectives in the order a new user meets them, what is
// due and flagged first.
const char* const DefaultPerspectiveOrder[] = {
    "com.tarvelworks.vornix.perspective.due",
    "com.tarvelworks.vornix.perspective.flagged",
    "com.tarvelworks.vornix.perspective.available",
    "com.tarvelworks.vornix.perspective.completed",
};

// An owner that answers as the application does, but keeps the cache out of the user's caches.
class ToolOwner : public NSObject, public TQMDataStoreOwner {
public:
    explicit ToolOwner(NSURL* url) : _url(url) {}
    bool isDefaultDataStore(TQMDataStore*) override { return false; }
    Ref<NSURL> urlForDataStore(TQMDataStore*) override { return _url; }
    Ref<NSDictionary> dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
        TQMDataStore*, NSURL*, bool, NSURL*, Ref<NSError>*) override {
        return NSDictionary::dictionary();
    }
    NSUndoManager* undoManagerForStore(TQMDataStore*) override { return nullptr; }
    void dataStoreDidConnect(TQMDataStore*) override {}
    void dataStore_startingLongOperation_automaticallyEnds(TQMDataStore*, NSString*, bool) override {}
    void dataStoreFinishedLongOperation(TQMDataStore*) override {}

private:
    Ref<NSURL> _url;
};

Ref<NSString> text(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

// Ranks come from the rank-sorted siblings that the context's caches know of, which follow
// processed changes only: each object is processed before the next is placed.
void fill(TQMEditingContext* context) {
    for (const FolderText& folderText : DefaultFolders) {
        Ref<TQMFolder> folder = cast<TQMFolder>(
            VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMFolderEntityName, context));
        folder->setName(text(folderText.name));
        TQMAddObjectAtEndOfFolder(context, nullptr, folder);
        context->processPendingChanges();
        for (const ProjectText& projectText : folderText.projects) {
            Ref<TQMProjectInfo> project = TQMProjectInfo::addProjectAtEndOfFolder_editingContext(folder, context);
            TQMTask* root = project->task();
            root->setName(text(projectText.name));
            root->setSequential(NSNumber::numberWithBool(projectText.sequential));
            context->processPendingChanges();
            for (const char* actionName : projectText.actions) {
                Ref<TQMTask> action = TQMTask::createActionInParent_editingContext(root, context);
                action->setName(text(actionName));
                action->becomeLastChildOf(root);
                context->processPendingChanges();
            }
        }
    }
    for (const char* contextName : DefaultContexts) {
        Ref<TQMContext> place = cast<TQMContext>(
            VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMContextEntityName, context));
        place->setName(text(contextName));
        place->becomeLastChildOf(nullptr);
        context->processPendingChanges();
    }
    for (const char* actionName : DefaultInboxActions) {
        TQMTask::createInboxInEditingContext(context)->setName(text(actionName));
        context->processPendingChanges();
    }
}

// False, naming it, when an identifier of the order is not a registered built-in perspective.
bool orderPerspectives(TQMEditingContext* context) {
    Ref<NSMutableArray> order = NSMutableArray::array();
    for (const char* identifier : DefaultPerspectiveOrder) {
        if (!TQMPerspectiveWrapper::hasBuiltinPerspectiveWithId(text(identifier))) {
            std::fprintf(stderr, "default_document: no built-in perspective %s among the registrations\n", identifier);
            return false;
        }
        order->addObject(text(identifier));
    }
    context->settingWrapper()->setObject_forKey(order, NS("PerspectiveOrder"));
    return true;
}

int fail(const char* what, NSError* error) {
    std::fprintf(stderr, "default_document: %s: %s\n", what,
                 error ? error->description()->UTF8String().c_str() : "(no error)");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: default_document <resources folder> <output package> <scratch folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path output = argv[2];
    fs::path scratch = argv[3];
    fs::remove_all(scratch);
    fs::create_directories(scratch / "home");
    setenv("VORNIX_HOME", (scratch / "home").c_str(), 1);
    NSBundle::setMainBundle(NSBundle::bundleWithPath(text(argv[1])));
    TQBundleRegistry::registerKnownBundles();

    // The objects go into a first document as one saved transaction; its compact copy, one root
    // transaction with every object, is the default document.
    Ref<NSURL> workURL = NSURL::fileURLWithPath_isDirectory(text((scratch / "Work.vornx").c_str()), true);
    Ref<ToolOwner> owner = make<ToolOwner>(workURL);
    Ref<XMLDataStore> store = make<XMLDataStore>();
    if (!store->initWithOwner_liveFetchClass(owner, nullptr))
        return fail("cannot load the model", nullptr);
    Ref<NSError> error;
    if (!store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(workURL, false,
                                                                                                 nullptr, &error))
        return fail("cannot write the working document", error);
    fill(store->editingContext());
    if (!orderPerspectives(store->editingContext()))
        return 1;
    if (!store->saveTransaction(&error))
        return fail("cannot save the default objects", error);

    fs::path staged = output;
    // Builds of several configurations may write it at once: each stages under a name of its own.
    staged += ".new-" + std::to_string(getpid());
    fs::remove_all(staged);
    Ref<NSURL> stagedURL = NSURL::fileURLWithPath_isDirectory(text(staged.c_str()), true);
    if (!store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(stagedURL, true,
                                                                                                 workURL, &error))
        return fail("cannot write the default document", error);
    store->documentClosed();
    // Installed beside the program, the document is read by every user of the machine; the
    // store makes what it writes private to its own user.
    fs::permissions(staged, fs::perms(0755));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(staged))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    fs::remove_all(output);
    fs::rename(staged, output);
    fs::remove_all(scratch);
    return 0;
}
