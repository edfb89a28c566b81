/*
 * Turns the objects that a concrete exporter supplies into XML bytes and, when asked for a file,
 * packs those bytes into a zip with the files attached to the objects. generateXMLData sets the
 * root's attributes, starts the stream and then takes the entities one by one, each object writing
 * its own element. writeToAbsoluteURL_attributes_error puts that result into an archive under a
 * temporary name and moves it to the target. Attached files gather in a member tree that is read
 * only at that point, so they have to be added first. The collecting walks and the partitioning
 * are separate helpers that write nothing.
 */
#include "sync/XMLData/XMLExporter.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <vector>

#include "file-store/TQSFileManager.h"
#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJZipArchive.h"
#include "file-store/Zip/YJZipDirectoryMember.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "foundation/OpenStepExtensions/NSFileManager+TQTemporaryPath.h"
#include "foundation/XML/TQXMLDocument.h"
#include "model/NSDate+TQMExtensions.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVObjectSweep.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSSortDescriptor.h"
#include "sync/XMLData/VYVObject+XMLArchiving.h"
#include "sync/XMLData/XMLDataErrors.h"
#include "sync/XMLData/XMLDocumentWriting.h"
#include "sync/XMLData/XMLStreamingDocument.h"
#include "sync/XMLData/XMLSyncToDisk.h"

VORN_DEFINE_CLASS(XMLExporter, NSObject)

TQEnumNameTable* XMLOperationNameTable() {
    // Built on the first call and kept for the life of the process, so callers may hold the
    // pointer. The value given to the constructor is the default that decides when "op" is left
    // out.
    static TQEnumNameTable* const table = [] {
        auto* made = new TQEnumNameTable(XMLOperationInsert);
        made->setName_forEnumValue(NS("insert"), XMLOperationInsert);
        made->setName_forEnumValue(NS("update"), XMLOperationUpdate);
        made->setName_forEnumValue(NS("delete"), XMLOperationDelete);
        made->setName_forEnumValue(NS("reference"), XMLOperationReference);
        return made;
    }();
    return table;
}

// The default goes by the object's own walk alone; the exporter is there for delegates that need
// it.
void XMLExporterObjectCollectionDelegate::xmlExporter_applyFunctionToContainedObjects_ofObject_withContext(
    XMLExporter*, XMLObjectFunction function, NSObject* object, void* context) {
    applyFunctionToContainedObjects_withContext(cast<VYVObject>(object), function, context);
}

void XMLExporterObjectCollectionDelegate::xmlExporter_applyFunctionToReferencedObjects_ofObject_withContext(
    XMLExporter*, XMLObjectFunction function, NSObject* object, void* context) {
    applyFunctionToReferencedObjects_withContext(cast<VYVObject>(object), function, context);
}

// A delegate that answers false keeps out the object and, along this path, all that lies below it,
// because the walk does not expand what it refuses.
bool XMLExporterObjectCollectionDelegate::xmlExporter_shouldIncludeObject_containedByObject(XMLExporter*, NSObject*,
                                                                                           NSObject*) {
    return true;
}

namespace {

// One instance can serve every exporter because the class has no fields.
XMLExporterObjectCollectionDelegate& defaultCollectionDelegate() {
    static XMLExporterObjectCollectionDelegate* const shared = new XMLExporterObjectCollectionDelegate;
    return *shared;
}

// The kernel's name ("os-name") and the machine's hardware name ("machine-model").
Ref<NSString> systemName(bool machine) {
    // When uname fails the answer is an empty string, so the root still carries the attribute,
    // with no text in it.
    utsname name{};
    if (uname(&name) != 0)
        return NSString::string();
    return NSString::stringWithUTF8String(machine ? name.machine : name.sysname);
}

// A missing key and a value that is not a string both give an empty string, never null.
Ref<NSString> infoString(NSString* key) {
    auto* value = cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(key));
    return value ? Ref<NSString>(value) : NSString::string();
}

// Makes a rename into the folder durable.
bool syncFolderOfPath(NSString* path, Ref<NSError>* outError) {
    // A bare name such as "t.zip" has an empty parent path, which stands for the current folder
    // and so becomes ".". O_DIRECTORY makes the open fail if the path is not a folder.
    std::string folder = stringByDeletingLastPathComponent(path)->UTF8String();
    return XMLSyncPathToDisk(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY, outError);
}

// About what one object's element takes in a compact document.
constexpr size_t kTypicalElementBytes = 320;

// Every failure reported through here has the same code and description; the suggestion is what
// tells them apart.
void fillArchiveError(Ref<NSError>* outError, NSString* suggestion) {
    XMLDataFillError(outError, XMLDataErrorCannotArchive, NS("Cannot archive zip file."), suggestion);
}

// The transitive walk of the collecting operations, on a work list of its own so that a long
// chain of containers cannot exhaust the stack.
struct CollectionWalk {
    // The exporter and the delegate are borrowed and must outlive the walk. The flag picks the
    // relationship to follow and also whether the delegate is asked about including an object.
    CollectionWalk(XMLExporter* exporter, XMLExporterObjectCollectionDelegate* delegate, bool contained)
        : exporter(exporter), delegate(delegate), contained(contained) {}

    XMLExporter* exporter;
    XMLExporterObjectCollectionDelegate* delegate;
    bool contained;
    // Both the answer and the visited set. It holds replacements, not the candidates they came
    // from, so two candidates with the same replacement count once.
    Ref<NSMutableSet> result = NSMutableSet::set();
    // Used as a stack of (container, candidate) pairs; the container is kept only for the
    // delegate's question.
    std::vector<std::pair<id, id>> pending;

    // A plain function, as the object walks take a function and a context; the context is the walk
    // itself. Null targets are dropped here.
    static void collect(NSObject* container, NSObject* object, void* context) {
        if (object)
            static_cast<CollectionWalk*>(context)->found.emplace_back(container, object);
    }
    // The direct neighbours of one object, in the order reported. A member rather than a local, so
    // its storage is reused from one object to the next.
    std::vector<std::pair<id, id>> found;

    // Queues the neighbours of one object without judging them; replacement, duplicates and the
    // delegate's answer are dealt with when a pair is popped.
    void applyTo(NSObject* object) {
        found.clear();
        if (contained)
            delegate->xmlExporter_applyFunctionToContainedObjects_ofObject_withContext(exporter, &collect, object, this);
        else
            delegate->xmlExporter_applyFunctionToReferencedObjects_ofObject_withContext(exporter, &collect, object,
                                                                                        this);
        // Reversed onto the work list, so the first found is visited first.
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            pending.push_back(std::move(*it));
    }

    // Depth first, finishing one root before the next. With f2 in f1 and f1 in f2, starting at f1:
    // f2 is popped, added and expanded, which queues f1; f1 is not in the result yet, so it is
    // added and expanded; that queues f2 again, which is now skipped, and the list is empty.
    void run(NSSet* objects) {
        for (const id& object : *objects) {
            applyTo(object);
            while (!pending.empty()) {
                // Moved out before the pop, which destroys the stored pair. Locals are needed as
                // well because applyTo below can reallocate the vector.
                auto [container, candidate] = std::move(pending.back());
                pending.pop_back();
                id replacement = candidate;
                // Only persistent objects are asked for a replacement; others stand for
                // themselves. A null replacement drops the candidate, and nothing below it is
                // visited.
                if (auto* persistent = cast<VYVObject>(candidate))
                    replacement = replacementObjectForWritingToXML(persistent);
                if (!replacement || result->containsObject(replacement))
                    continue;
                // Asked after the visited check, so never about an object already taken. A refusal
                // is not remembered: the same object is asked about again when another container
                // leads to it.
                if (contained &&
                    !delegate->xmlExporter_shouldIncludeObject_containedByObject(exporter, replacement, container))
                    continue;
                // This is what bounds the walk: an object is expanded once when it enters the
                // result, and once more at most as a root.
                result->addObject(replacement);
                applyTo(replacement);
            }
        }
    }
};

}  // namespace

// The encoding is settled here; the class has a getter for it but no setter.
XMLExporter::XMLExporter(XMLConfiguration* configuration)
    : _configuration(configuration), _stringEncoding(NSUTF8StringEncoding) {}

XMLExporter::~XMLExporter() = default;

// Reached for each entity name during a write, so an exporter without an override raises there.
Ref<NSArray> XMLExporter::instancesOfEntityNamed_error(NSString*, Ref<NSError>*) {
    KZRaiseAbstract(this, "instancesOfEntityNamed:error:");
}

bool XMLExporter::shouldWriteContainerRelationshipForObject(NSObject*) {
    KZRaiseAbstract(this, "shouldWriteContainerRelationshipForObject:");
}

int32_t XMLExporter::operationForObject(NSObject*) { return XMLOperationInsert; }

// Null for a null object and for an identifier value that is not a string.
Ref<NSString> XMLExporter::identifierStringForObject(NSObject* object) {
    return object ? cast<NSString>(object->valueForKey(_configuration->persistentIdentifierKey())) : nullptr;
}

// Call it right after pushing the object's element, since attributes cannot follow content. The
// operation is returned so the caller can let the element's content depend on it without asking
// again.
int32_t XMLExporter::recordIdentifierAndOperationAttributesForObject_toDocument(NSObject* object,
                                                                                TQXMLDocument* document) {
    XMLDocumentSetAttribute(document, NS("id"), identifierStringForObject(object));
    int32_t operation = operationForObject(object);
    TQEnumNameTable* table = XMLOperationNameTable();
    // Insert equals the default and writes nothing; update writes op="update". A reader that finds
    // no "op" gets insert from the same table.
    if (operation != table->defaultEnumValue())
        XMLDocumentSetAttribute(document, NS("op"), table->nameForEnum(operation));
    return operation;
}

Ref<NSData> XMLExporter::generateXMLData(Ref<NSError>* outError) {
    TQXMLWhitespaceBehavior* behavior =
        _compressXML ? _configuration->compressedWhitespaceBehavior() : _configuration->whitespaceBehavior();
    // Written as it is built: the document never holds the objects' elements.
    Ref<XMLStreamingDocument> document = make<XMLStreamingDocument>();
    Ref<NSURL> namespaceURL = NSURL::URLWithString(_configuration->namespace_());
    if (!document->initWithRootElementName_namespaceURL_whitespaceBehavior_stringEncoding_error(
            _configuration->rootElementName(), namespaceURL, behavior, _stringEncoding, outError))
        return nullptr;
    TQXMLElement* root = document->rootElement();
    // The namespace as given, not as the URL class would normalize it: readers compare the text.
    root->setAttribute_string(NS("xmlns"), _configuration->namespace_());
    root->setAttribute_string(NS("app-id"), infoString(NS("CFBundleIdentifier")));
    root->setAttribute_string(NS("app-version"), infoString(NS("CFBundleVersion")));
    root->setAttribute_string(NS("os-name"), systemName(false));
    TQVersionNumber* systemVersion = TQVersionNumber::userVisibleOperatingSystemVersionNumber();
    root->setAttribute_string(NS("os-version"),
                              systemVersion ? systemVersion->cleanVersionString() : NSString::string().get());
    root->setAttribute_string(NS("machine-model"), systemName(true));
    // Dropped so that this document works out its own start of today. An exporter reused after
    // midnight would otherwise go on with yesterday's.
    _documentCalendar = nullptr;
    // The dividing line: root attributes are set before this call, objects' elements are written
    // after it.
    document->beginWriting();
    // Cleared so that an error found here after a failed append can only come from that append.
    if (outError)
        *outError = nullptr;
    // The caller gets the cannot-archive code even where an instance query reported a code of its
    // own.
    if (!appendDocumentContent_error(document, outError)) {
        XMLDataFillError(outError, XMLDataErrorCannotArchive, NS("Unable to create XML archive."), nullptr);
        return nullptr;
    }
    return document->finishWriting(outError);
}

// The hook for an exporter that writes only some entities or adds content; the default takes the
// configuration's names in their order.
bool XMLExporter::appendDocumentContent_error(TQXMLDocument* document, Ref<NSError>* outError) {
    return appendDocumentContent_forEntitiesNamed_error(document, _configuration->entityNames(), outError);
}

bool XMLExporter::appendDocumentContent_forEntitiesNamed_error(TQXMLDocument* document, NSArray* entityNames,
                                                               Ref<NSError>* outError) {
    for (const id& name : *entityNames) {
        // Null means the query failed and ends the write; an empty array is fine and adds no
        // elements.
        Ref<NSArray> instances = instancesOfEntityNamed_error(static_cast<NSString*>(name.get()), outError);
        if (!instances)
            return false;
        // Only a streaming document has an output buffer to size. For 1000 instances this asks for
        // 320000 bytes.
        if (auto* stream = cast<XMLStreamingDocument>(document))
            stream->reserveCapacity(kTypicalElementBytes * instances->count());
        // Last first; the values of thousands of objects lie apart in memory, and a sweep asks
        // for them a few objects ahead.
        const std::vector<id>& objects = instances->objects();
        const size_t count = objects.size();
        // The sweep's callback returns nothing and so cannot stop it. Once this is false the
        // remaining calls do no writing, and outError keeps the first failure.
        bool written = true;
        // With three objects, index 0 is objects[2] and index 2 is objects[0]. Both callbacks must
        // map an index the same way, or the sweep would fetch other objects than those written.
        VYVSweepObjects(
            count, true, [&](size_t index) { return static_cast<VYVObject*>(objects[count - 1 - index].get()); },
            [&](size_t index) {
                written = written && writeXML_exporter_error(static_cast<VYVObject*>(objects[count - 1 - index].get()),
                                                             document, this, outError);
            });
        if (!written)
            return false;
    }
    return true;
}

// Makes "data" and the identifier's folder on first need. An exporter with no attached files thus
// keeps a null data member, which the zip writer takes as nothing to add. The returned pointer is
// borrowed from the tree.
YJZipDirectoryMember* XMLExporter::folderForIdentifier(NSString* identifier) {
    if (!_zipDataDirectoryMember)
        _zipDataDirectoryMember = make<YJZipDirectoryMember>(NS("data"), nullptr, false);
    auto* folder = cast<YJZipDirectoryMember>(_zipDataDirectoryMember->childNamed(identifier));
    if (!folder) {
        Ref<YJZipDirectoryMember> made = make<YJZipDirectoryMember>(identifier, nullptr, false);
        _zipDataDirectoryMember->addChild(made);
        folder = made;
    }
    return folder;
}

void XMLExporter::addZipData_forObject(YJZipMember* member, NSObject* object) {
    addZipData_forIdentifier(member, identifierStringForObject(object));
}

void XMLExporter::addZipData_forIdentifier(YJZipMember* member, NSString* identifier) {
    folderForIdentifier(identifier)->addChild(member);
}

// Goes ahead of everything already there: b and d added, then a prepended, gives a, b, d.
void XMLExporter::prependZipData_forIdentifier(YJZipMember* member, NSString* identifier) {
    folderForIdentifier(identifier)->prependChild(member);
}

// The closing slash matters to the prefix search: "data/att1/" does not match entries under
// "data/att10/". The first part must stay the same as the folder name used in folderForIdentifier.
Ref<NSString> XMLExporter::dataPrefixForObject_configuration(NSObject* object, XMLConfiguration* configuration) {
    return NSString::stringWithFormat(NS("%@/%@/"), NS("data"),
                                      object->valueForKey(configuration->persistentIdentifierKey()));
}

Ref<NSArray> XMLExporter::entriesInUnzipArchive_forObject_configuration(YJUnzipArchive* archive, NSObject* object,
                                                                        XMLConfiguration* configuration) {
    return archive->entriesWithNamePrefix(dataPrefixForObject_configuration(object, configuration));
}

// Checks the URL before touching the disk, then generates the whole XML before opening the
// archive, so a failing object costs no file work.
bool XMLExporter::writeToAbsoluteURL_attributes_error(NSURL* url, NSDictionary*, Ref<NSError>* outError) {
    if (!url || !url->isFileURL()) {
        fillArchiveError(outError,
                         NSString::stringWithFormat(XMLDataLocalizedString(NS("Supplied URL of %@ is not for a file.")),
                                                    url ? url->absoluteString() : nullptr));
        return false;
    }
    NSString* targetPath = url->path();
    NSFileManager* files = NSFileManager::defaultManager();
    // The last flag is false, so this yields a name and makes no file; the returns before the
    // archive is opened have nothing to remove.
    Ref<NSString> temporaryPath = temporaryPathForWritingToPath_allowOriginalDirectory_create_error(
        files, targetPath->stringByAppendingString(NS(".tmp")), true, false, outError);
    if (!temporaryPath)
        return false;
    Ref<TQSFileManager> fileManager = TQSFileManager::fileManagerWithBaseURL_error(url, outError);
    if (!fileManager)
        return false;
    Ref<NSData> contents = generateXMLData(outError);
    if (!contents)
        return false;
    Ref<YJZipArchive> zip = YJZipArchive::initWithPath_error(temporaryPath, outError);
    if (!zip)
        return false;
    bool appended = zip->appendEntryNamed_fileType_contents_date_error(NS("contents.xml"), nullptr, contents, nullptr,
                                                                       outError);
    // The extra root only holds the data member, so that entry names begin with "data/".
    if (appended && _zipDataDirectoryMember) {
        Ref<YJZipDirectoryMember> root = YJZipDirectoryMember::initRootDirectoryWithChildren(
            NSArray::arrayWithObjects({_zipDataDirectoryMember}));
        appended = root->appendToZipArchive_error(zip, outError);
    }
    // The archive's name in the temporary folder need not survive a crash: the move below and
    // the target folder's sync are what make it durable.
    if (!appended || !zip->closeForMovingElsewhere(outError)) {
        // A failed append skipped the close in the condition above, so the archive is closed here
        // before its file is removed. The null keeps the append's error from being overwritten.
        if (!appended)
            (void)zip->closeForMovingElsewhere(nullptr);
        (void)files->removeItemAtPath_error(temporaryPath, nullptr);
        return false;
    }
    if (!fileManager->moveURL_toURL_error(NSURL::fileURLWithPath(temporaryPath), url, outError)) {
        fillArchiveError(outError, NSString::stringWithFormat(XMLDataLocalizedString(NS("Unable to move \"%@\" to \"%@\".")),
                                                              temporaryPath, targetPath));
        return false;
    }
    // Comes after the move because it is the rename that has to reach the disk.
    return syncFolderOfPath(targetPath, outError);
}

// A root is in the answer only if the walk comes back to it, as in a cycle. A null delegate means
// the default one.
Ref<NSMutableSet> XMLExporter::collectObjectsContainedBy_delegate(NSSet* objects,
                                                                  XMLExporterObjectCollectionDelegate* delegate) {
    CollectionWalk walk(this, delegate ? delegate : &defaultCollectionDelegate(), true);
    walk.run(objects);
    return walk.result;
}

// Follows references in the same way, but the delegate is not asked whether to include an object.
Ref<NSMutableSet> XMLExporter::collectObjectsReferencedBy_delegate(NSSet* objects,
                                                                   XMLExporterObjectCollectionDelegate* delegate) {
    CollectionWalk walk(this, delegate ? delegate : &defaultCollectionDelegate(), false);
    walk.run(objects);
    return walk.result;
}

// Groups first, then sorts each group, since a set has no order of its own. Each member must be a
// persistent object: the cast is unchecked.
Ref<NSDictionary> XMLExporter::partitionObjectsByEntityName(NSSet* objects) {
    Ref<NSMutableDictionary> partition = NSMutableDictionary::dictionary();
    for (const id& object : *objects) {
        NSString* entityName = static_cast<VYVObject*>(object.get())->entity()->name();
        auto* list = cast<NSMutableArray>(partition->objectForKey(entityName));
        if (!list) {
            Ref<NSMutableArray> made = NSMutableArray::array();
            partition->setObject_forKey(made, entityName);
            list = made;
        }
        list->addObject(object);
    }
    // A missing value (objects from other devices may lack a date added) sorts as the earliest.
    // Each object's values are read once, not at every comparison.
    NSArray* descriptors = _configuration->instanceWritingSortDescriptors();
    // Each list is emptied and refilled in place, which leaves the dictionary's own entries
    // unchanged while they are being iterated.
    for (const auto& entry : *partition) {
        auto* list = static_cast<NSMutableArray*>(entry.value.get());
        for (const id& object : NSSortDescriptorsSortedObjects(list->takeObjects(), descriptors))
            list->addObject(object);
    }
    return partition;
}

// A null date writes no element at all, not an empty one.
void XMLExporter::appendDate_toDocument_name(NSDate* date, TQXMLDocument* document, NSString* name) {
    if (date)
        XMLDocumentAppendElementWithDate(document, name, date);
}

// The calendar and the start of today are always set together, so a null calendar marks both as
// stale.
NSCalendar* XMLExporter::documentCalendar() {
    if (!_documentCalendar) {
        _documentCalendar = NSCalendar::currentCalendar();
        _documentStartOfToday =
            TQMStartOfDayAbsoluteTimeInCalendar(NSDate::date()->timeIntervalSinceReferenceDate(), _documentCalendar);
    }
    return _documentCalendar;
}

// Called for its effect: without it the field could still be 0 or belong to the previous document.
NSTimeInterval XMLExporter::documentStartOfToday() {
    documentCalendar();
    return _documentStartOfToday;
}
