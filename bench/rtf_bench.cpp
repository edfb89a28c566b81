// The RTF reader and writer on a 1 MB document whose formatting changes every 50 characters,
// made from a fixed seed. RTFRead/Reader reads the file into an attributed string, beside
// RTFRead/Unrtf, the unrtf program turning the same file into HTML in the same run (each reads the
// file and makes the text of all its runs). RTFWrite/Writer writes the attributed string read back
// as RTF, against the reader. The figures that matter are the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "ui-library/RTF/YJIRTFReader.h"
#include "ui-library/RTF/YJIRTFWriter.h"

namespace {

constexpr size_t kDocumentBytes = 1 << 20;
constexpr size_t kCharactersPerFormat = 50;

// Words of plain text, some with letters that RTF writes as escapes.
const char* const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dogs", "caf\\'e9",
                              "na\\u239?ve", "\\u8364?", "list", "item", "review", "project", "done"};

// The control words that change the formatting: sizes, faces, underlines, scripts, colours.
const char* const kChanges[] = {"\\b ", "\\b0 ",  "\\i ",   "\\i0 ",       "\\fs20 ",  "\\fs28 ", "\\f1 ",
                                "\\f0 ", "\\ul ", "\\uld ", "\\ulnone ",   "\\super ", "\\sub ",  "\\nosupersub ",
                                "\\cf1 ", "\\cf2 ", "\\cf0 ", "\\cb3 ", "\\cb0 "};

const char* const kParagraphs[] = {"\\pard\\ql ", "\\pard\\qc ", "\\pard\\qj\\li720\\fi-360 ", "\\pard\\qr\\ri1440 "};

std::string makeDocument() {
    std::mt19937 random(20140);
    std::string rtf =
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\froman\\fcharset0 Times;}\n"
        "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;\\red255\\green255\\blue0;}\n"
        "{\\info{\\title Benchmark}}\\pard\\f0\\fs24 ";
    size_t sinceChange = 0;
    size_t sinceParagraph = 0;
    while (rtf.size() < kDocumentBytes) {
        const char* word = kWords[random() % std::size(kWords)];
        rtf += word;
        rtf += ' ';
        size_t characters = std::char_traits<char>::length(word) + 1;
        sinceChange += characters;
        sinceParagraph += characters;
        if (sinceChange >= kCharactersPerFormat) {
            rtf += kChanges[random() % std::size(kChanges)];
            sinceChange = 0;
        }
        if (sinceParagraph >= 600) {
            rtf += "\\par\n";
            rtf += kParagraphs[random() % std::size(kParagraphs)];
            sinceParagraph = 0;
        }
    }
    return rtf + "}";
}

const std::string& documentPath() {
    static const std::string path = [] {
        std::string made = (std::filesystem::temp_directory_path() / "rtf_bench_document.rtf").string();
        std::ofstream(made, std::ios::binary) << makeDocument();
        return made;
    }();
    return path;
}

Ref<NSAttributedString> readDocument() {
    std::ifstream file(documentPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // RTF is 7-bit text: its bytes are its characters.
    Ref<NSAttributedString> read = YJIRTFReader::parseRTFString(NSString::stringWithUTF16(std::u16string(bytes.begin(), bytes.end())));
    if (!read)
        std::abort();
    return read;
}

void readerBenchmark(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(readDocument());
}

void unrtfBenchmark(benchmark::State& state) {
    std::string command = "unrtf --html " + documentPath() + " >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
    }
}

void writerBenchmark(benchmark::State& state) {
    Ref<NSAttributedString> document = readDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(YJIRTFWriter::rtfDataForAttributedString(document));
}

}  // namespace

int main(int argc, char** argv) {
    using Function = void (*)(benchmark::State&);
    for (auto [name, function] : {std::pair<const char*, Function>{"RTFRead/Reader", readerBenchmark},
                                  {"RTFRead/Unrtf", unrtfBenchmark},
                                  {"RTFWrite/Writer", writerBenchmark}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Repetitions(5);
    return vorn_bench::runWithRatios(argc, argv,
                                     {{"read a 1 MB document", "RTFRead/Reader", "RTFRead/Unrtf", "unrtf --html", 1.0},
                                      {"write it back", "RTFWrite/Writer", "RTFRead/Reader", "our reader", 0.5}});
}
