#pragma once
// A document folder for tests: transaction zips holding given "contents.xml" text, or empty
// files where only the names matter.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "file-store/Zip/YJZipArchive.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLData/XMLConfiguration.h"
#include "sync/XMLData/XMLImporter.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace xml_test {

class TransactionFolder {
public:
    TransactionFolder() : _folder("transactions") {}

    void addFile(const std::string& name, const std::string& contents = std::string()) {
        std::ofstream(_folder.path(name), std::ios::binary) << contents;
    }

    // A transaction zip whose contents document holds the elements under the root.
    void addTransaction(const std::string& name, const std::string& elements) {
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vornix xmlns=\"" +
                           std::string(XMLTransactionContentsNamespace->UTF8String()) + "\">" + elements + "</vornix>";
        addZip(name, "contents.xml", text);
    }

    void addZip(const std::string& name, const std::string& entryName, const std::string& contents) {
        Ref<NSError> error;
        Ref<YJZipArchive> archive =
            YJZipArchive::initWithPath_error(NSString::stringWithUTF8String(_folder.path(name)), &error);
        Ref<NSData> data = NSData::dataWithBytes_length(contents.data(), contents.size());
        if (!archive ||
            !archive->appendEntryNamed_fileType_contents_date_error(NSString::stringWithUTF8String(entryName),
                                                                    NSFileTypeRegular, data, nullptr, &error) ||
            !archive->close(&error))
            throw std::runtime_error("cannot write " + name);
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(_folder.path(name)); }
    void remove(const std::string& name) { std::filesystem::remove(_folder.path(name)); }
    Ref<NSURL> url() const { return NSURL::fileURLWithPath_isDirectory(NSString::stringWithUTF8String(_folder.root()), true); }
    std::string path(const std::string& name) const { return _folder.path(name); }

private:
    vorn_test::TemporaryFolder _folder;
};

// Applies the graph's history one transaction at a time, as rolling a cache forward does, calling
// afterEach (a save, say) after each; stops at the first failure.
inline bool applyTransactionsInTurn(XMLTransactionGraph* graph, VYVEditingContext* context,
                                    XMLConfiguration* configuration, Ref<NSError>* outError,
                                    const std::function<bool(Ref<NSError>*)>& afterEach = nullptr) {
    for (const id& member : *graph->orderedTransactions()) {
        auto* transaction = cast<XMLTransaction>(member.get());
        Ref<TQXMLDocument> document =
            graph->xmlDocumentForTransaction_configuration_wasCompressed_appendingWarningsToArray_error(
                transaction, configuration, nullptr, nullptr, outError);
        Ref<TransactionXMLImporter> importer = make<TransactionXMLImporter>(context, configuration, transaction->fileName());
        if (!document ||
            !importer->readXMLDocument_fileURL_error(document, transaction->urlRelativeToDocumentURL(graph->documentURL()),
                                                     outError) ||
            (afterEach && !afterEach(outError)))
            return false;
    }
    return true;
}

// Removes a cache and its journal files, so that the next store starts empty.
inline void removeCacheFiles(const std::string& folder, const std::string& prefix = "cache.db") {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix))
            std::filesystem::remove(entry.path());
}

}  // namespace xml_test
