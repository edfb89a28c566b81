// A merged export of a 1,000-transaction log (10,000 actions, 100 attachments of 100 KB) beside,
// in the same run, a plain libxml2 and minizip pass over the same folder: unzip each contents.xml,
// parse it, keep each object's latest element (dropping deleted ones), write the merged tree and
// copy the attachment entries raw. The figure that matters is the ratio printed at the end.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/IncompressibleBytes.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "file-store/Zip/YJZipArchive.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLData/DocumentMergeXMLExporter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTransactions = 1000;
constexpr int kActionsPerTransaction = 10;
// With 1,000 transactions this comes to 10, so transactions 0, 10, 20 up to 990 carry an
// attachment, 100 in all.
constexpr int kAttachmentEvery = kTransactions / 100;

std::string identifier(int index) { return "d" + std::to_string(index); }

// Names the zip of a transaction by a date, the identifier of the transaction before it and its
// own. Index 0 has no predecessor and gets the ROOT name instead.
std::string transactionName(int index) {
    if (index == 0)
        return "00000000000000=ROOT+d0.zip";
    char date[32];
    // Every field is derived from the index and padded to two digits, so the date always has 14
    // digits. Index 61 gives month 1, day 4, hour 1, minute 1 and second 1, hence
    // 20120104010101=d60+d61.zip.
    std::snprintf(date, sizeof date, "2012%02d%02d%02d%02d%02d", 1 + index / 500 % 12, 1 + index / 20 % 28,
                  index / 60 % 24, index % 60, index % 60);
    return std::string(date) + "=" + identifier(index - 1) + "+" + identifier(index) + ".zip";
}

// Each transaction inserts new actions and updates some of the previous ones; every tenth carries
// one new attachment of 100 KB that does not compress.
const vorn_test::TemporaryFolder& logFolder() {
    // Built on the first call and then shared by both sides of the comparison, which read the same
    // log. The lambda writes one zip per transaction and aborts on a failure, so no pass runs over
    // a partial log.
    static const vorn_test::TemporaryFolder* folder = [] {
        auto* made = new vorn_test::TemporaryFolder("merge-export-bench");
        // The state lives outside the loop, so each attachment continues the sequence and differs
        // from the others, while a fixed seed gives the same bytes in every run.
        uint64_t state = 88172645463325252ull;
        char line[512];
        for (int t = 0; t < kTransactions; ++t) {
            std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vornix "
                              "xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\">";
            for (int a = 0; a < kActionsPerTransaction; ++a) {
                int action = t * kActionsPerTransaction + a;
                // Odd positions are updates, five of the ten, except in transaction 0, where there
                // is nothing earlier to update and the modulus below would be zero.
                bool update = a % 2 == 1 && t > 0;
                // The remainder keeps an update's target below the first number of its own
                // transaction. For t = 1 and a = 1 the action is 11, and 11 * 7919 = 87109 leaves
                // 9 modulo 10, so a9 is updated.
                int target = update ? (action * 7919) % (t * kActionsPerTransaction) : action;
                std::snprintf(line, sizeof line,
                              "<task id=\"a%d\"%s><added order=\"%d\">2012-05-17T10:00:00.000Z</added><name>Action %d "
                              "written by transaction %d</name><rank>%d</rank><order>parallel</order></task>",
                              target, update ? " op=\"update\"" : "", target, target, t, target);
                xml += line;
            }
            std::vector<std::pair<std::string, std::string>> files;
            if (t % kAttachmentEvery == 0) {
                // The attachment belongs to the transaction's first action, whose position 0 is
                // even and therefore always an insert: f20 hangs on a200.
                std::snprintf(line, sizeof line,
                              "<attachment id=\"f%d\"><task idref=\"a%d\"/><added>2012-05-17T10:00:00.000Z</added>"
                              "<name>photo.jpg</name></attachment>",
                              t, t * kActionsPerTransaction);
                xml += line;
                std::string bytes = vorn_bench::incompressibleBytes(100 * 1024, state);
                // libxml2Minizip rebuilds this entry path from the attachment's id, so the two
                // must change together.
                files.emplace_back("data/f" + std::to_string(t) + "/photo.jpg", bytes);
            }
            xml += "</vornix>";
            Ref<YJZipArchive> zip =
                YJZipArchive::initWithPath_error(NSString::stringWithUTF8String(made->path(transactionName(t))), nullptr);
            files.insert(files.begin(), {"contents.xml", xml});
            // The list holds at least contents.xml, so the null check inside the loop also covers
            // the close after it.
            for (const auto& [name, data] : files)
                if (!zip || !zip->appendEntryNamed_fileType_contents_date_error(
                                NSString::stringWithUTF8String(name), nullptr,
                                NSData::dataWithBytes_length(data.data(), data.size()), nullptr, nullptr))
                    std::abort();
            if (!zip->close(nullptr))
                std::abort();
        }
        return made;
    }();
    return *folder;
}

// The task model, as a store loads it, and the folder the merged root is written to.
struct MergeTarget {
    vorn_test::TemporaryFolder output{"merge-export-out"};
    // The owner takes its URL from the output folder and the store takes the owner, so the members
    // must stay in this order. They are destroyed in reverse, the store first and the folder last.
    Ref<TQMTestDataStoreOwner> owner = make<TQMTestDataStoreOwner>(output.url("Document"));
    Ref<TQMTestDataStore> store = make<TQMTestDataStore>(owner.get());
    Ref<XMLConfiguration> configuration;

    MergeTarget() {
        if (!store->isUsable() || !store->connectToURL_error(output.url("cache.db"), nullptr))
            std::abort();
        // Made once from the store's model and reused by each merge, so its cost stays out of the
        // compared work.
        configuration = XMLMakeTransactionContentsConfiguration(store->model(), true);
    }
};

// The application's side of the comparison: a new exporter reads the whole log and writes
// root.zip. A failure at either step aborts, so a failed merge is never counted as a fast one.
void mergeExport(MergeTarget& target) {
    const vorn_test::TemporaryFolder& log = logFolder();
    Ref<NSURL> rootURL = NSURL::fileURLWithPath(NSString::stringWithUTF8String(target.output.path("root.zip")));
    Ref<NSError> error;
    Ref<DocumentMergeXMLExporter> exporter = DocumentMergeXMLExporter::initWithDocumentURL_configuration_error(
        NSURL::fileURLWithPath_isDirectory(NSString::stringWithUTF8String(log.root()), true), target.configuration,
        &error);
    if (!exporter || !exporter->writeToAbsoluteURL_attributes_error(rootURL, nullptr, &error)) {
        std::fprintf(stderr, "merge export failed: %s\n", error ? error->description()->UTF8String().c_str() : "");
        std::abort();
    }
    // Each run starts without an earlier result in place. The baseline removes its own root.zip as
    // well, so both sides bear this cost.
    fs::remove(target.output.path("root.zip"));
}

// Reads the entry that unzLocateFile has just selected, in a single call into a buffer of its
// uncompressed size. A short read aborts.
std::string readCurrent(unzFile file) {
    unz_file_info info;
    unzGetCurrentFileInfo(file, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    std::string bytes(info.uncompressed_size, '\0');
    if (unzOpenCurrentFile(file) != UNZ_OK ||
        unzReadCurrentFile(file, bytes.data(), static_cast<unsigned>(bytes.size())) != static_cast<int>(bytes.size()))
        std::abort();
    unzCloseCurrentFile(file);
    return bytes;
}

// Copies the selected entry without inflating or deflating it, which is why an attachment costs
// little more than its reading and writing.
void copyRaw(unzFile from, zipFile to, const char* name) {
    unz_file_info info;
    unzGetCurrentFileInfo(from, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    int method = 0, level = 0;
    // The last argument asks for raw mode: reads then return the compressed bytes, so the buffer
    // takes compressed_size, and method and level are filled in for the new entry.
    if (unzOpenCurrentFile2(from, &method, &level, 1) != UNZ_OK)
        std::abort();
    std::string raw(info.compressed_size, '\0');
    if (unzReadCurrentFile(from, raw.data(), static_cast<unsigned>(raw.size())) != static_cast<int>(raw.size()))
        std::abort();
    unzCloseCurrentFile(from);
    zip_fileinfo fileInfo{};
    // The final 1 marks the data as already compressed. minizip then cannot work out the original
    // size and checksum itself, so the raw close is given those of the source entry.
    if (zipOpenNewFileInZip2(to, name, &fileInfo, nullptr, 0, nullptr, 0, nullptr, method, level, 1) != ZIP_OK ||
        zipWriteInFileInZip(to, raw.data(), static_cast<unsigned>(raw.size())) != ZIP_OK ||
        zipCloseFileInZipRaw(to, info.uncompressed_size, info.crc) != ZIP_OK)
        std::abort();
}

// The baseline: the first loop gathers the last element of each id, then the merged tree is
// written as contents.xml and the attachments follow from the zips that brought them.
void libxml2Minizip(const vorn_test::TemporaryFolder& output) {
    const vorn_test::TemporaryFolder& log = logFolder();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(log.root()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, yet the order of reading decides which element
    // counts as the latest. The zeros put the root transaction first.
    std::sort(names.begin(), names.end());
    // The map below points into these trees, so each document must live until the merged copy is
    // made; they are freed at the end.
    std::vector<xmlDocPtr> documents;
    std::map<std::string, xmlNodePtr> latest;
    std::map<std::string, std::string> attachmentSource;
    for (const std::string& name : names) {
        unzFile file = unzOpen(log.path(name).c_str());
        if (!file || unzLocateFile(file, "contents.xml", 1) != UNZ_OK)
            std::abort();
        std::string xml = readCurrent(file);
        unzClose(file);
        xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
        documents.push_back(document);
        for (xmlNodePtr node = xmlDocGetRootElement(document)->children; node; node = node->next) {
            // Text nodes have no id attribute, and the key below cannot be built from a null one.
            if (node->type != XML_ELEMENT_NODE)
                continue;
            xmlChar* id = xmlGetProp(node, BAD_CAST "id");
            xmlChar* op = xmlGetProp(node, BAD_CAST "op");
            std::string key = reinterpret_cast<const char*>(id);
            if (op && xmlStrEqual(op, BAD_CAST "delete"))
                latest.erase(key);
            else
                latest[key] = node;
            // Remembers which zip holds the photo, since that zip is closed by now and is opened
            // again for the copy.
            if (xmlStrEqual(node->name, BAD_CAST "attachment"))
                attachmentSource[key] = name;
            xmlFree(id);
            xmlFree(op);
        }
    }
    xmlDocPtr merged = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "vornix");
    xmlDocSetRootElement(merged, root);
    for (const auto& [key, node] : latest) {
        // A deep copy owned by the merged document, so that the source trees stay whole and each
        // document can be freed on its own.
        xmlNodePtr copy = xmlDocCopyNode(node, merged, 1);
        // The merged file states each object as it stands, so a mark left from an update must not
        // remain.
        xmlUnsetProp(copy, BAD_CAST "op");
        xmlAddChild(root, copy);
    }
    xmlChar* bytes = nullptr;
    int length = 0;
    xmlDocDumpMemory(merged, &bytes, &length);
    zipFile out = zipOpen(output.path("root.zip").c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo fileInfo{};
    if (!out ||
        zipOpenNewFileInZip(out, "contents.xml", &fileInfo, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK ||
        zipWriteInFileInZip(out, bytes, static_cast<unsigned>(length)) != ZIP_OK || zipCloseFileInZip(out) != ZIP_OK)
        std::abort();
    xmlFree(bytes);
    for (const auto& [key, name] : attachmentSource) {
        unzFile file = unzOpen(log.path(name).c_str());
        std::string entry = "data/" + key + "/photo.jpg";
        if (!file || unzLocateFile(file, entry.c_str(), 1) != UNZ_OK)
            std::abort();
        copyRaw(file, out, entry.c_str());
        unzClose(file);
    }
    // Closing writes the archive's central directory, so it must come after the last entry.
    zipClose(out, nullptr);
    xmlFreeDoc(merged);
    for (xmlDocPtr document : documents)
        xmlFreeDoc(document);
    fs::remove(output.path("root.zip"));
}

void MergeExport(benchmark::State& state) {
    // Builds the log before the comparison starts; otherwise the first merge would bear the cost
    // of writing 1,000 zips.
    logFolder();
    MergeTarget target;
    vorn_test::TemporaryFolder baselineOutput("merge-baseline-out");
    vorn_bench::compareInterleaved(
        state, [&] { mergeExport(target); }, [&] { libxml2Minizip(baselineOutput); });
}

// Manual time, because one iteration runs both sides and its plain wall time would cover the two
// together.
BENCHMARK(MergeExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

}  // namespace

int main(int argc, char** argv) {
    // The baseline's benchmark name is empty because it has no benchmark of its own: MergeExport
    // runs both sides.
    return vorn_bench::runWithRatios(argc, argv, {{"merge export", "MergeExport", "", "libxml2 + minizip", 2.0}});
}
