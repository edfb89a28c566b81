// Compresses a 10 MB transaction-shaped document into a gzip member and a raw deflate stream,
// beside zlib's own compress2 of the same bytes at the same level in the same run, and beside
// zlib driven by hand with our stream parameters (raw deflate with memory level 9, where compress2
// uses 8, plus the CRC-32 a gzip member carries), which shows what the wrapper itself costs. The
// figures that matter are the ratios printed at the end. On a busy machine run it with
// --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>

#include "bench/RatioReporter.h"
#include "bench/TransactionDocument.h"
#include "foundation/OpenStepExtensions/NSData+TQCompression.h"

namespace {

void setThroughput(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(vorn_bench::transactionData()->length()));
}

template <int Level, bool GzipHeader>
void Ours(benchmark::State& state) {
    NSData* input = vorn_bench::transactionData();
    for (auto _ : state) {
        Ref<NSData> compressed = compressedDataWithGzipHeader_compressionLevel_error(input, GzipHeader, Level, nullptr);
        if (!compressed)
            std::abort();
        benchmark::DoNotOptimize(compressed);
    }
    setThroughput(state);
}

// compress2 into a buffer of the bound's size, allocated in each iteration as ours allocates its
// result.
template <int Level>
void ZlibCompress2(benchmark::State& state) {
    NSData* input = vorn_bench::transactionData();
    for (auto _ : state) {
        uLongf length = compressBound(input->length());
        std::unique_ptr<Bytef[]> output(new Bytef[length]);
        if (compress2(output.get(), &length, input->bytes(), input->length(), Level) != Z_OK)
            std::abort();
        benchmark::DoNotOptimize(output);
    }
    setThroughput(state);
}

// One deflate call over the whole input with our parameters, and the CRC-32 of the input.
template <int Level>
void ZlibDeflateWithOurParameters(benchmark::State& state) {
    NSData* input = vorn_bench::transactionData();
    for (auto _ : state) {
        z_stream stream{};
        if (deflateInit2(&stream, Level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            std::abort();
        uLong length = deflateBound(&stream, input->length());
        std::unique_ptr<Bytef[]> output(new Bytef[length]);
        stream.next_in = const_cast<Bytef*>(input->bytes());
        stream.avail_in = input->length();
        stream.next_out = output.get();
        stream.avail_out = static_cast<uInt>(length);
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
            std::abort();
        deflateEnd(&stream);
        benchmark::DoNotOptimize(crc32(0, input->bytes(), input->length()));
        benchmark::DoNotOptimize(output);
    }
    setThroughput(state);
}

void OursGzipLevel6(benchmark::State& state) { Ours<6, true>(state); }
void OursRawLevel6(benchmark::State& state) { Ours<6, false>(state); }
void Compress2Level6(benchmark::State& state) { ZlibCompress2<6>(state); }
void DeflateLevel6(benchmark::State& state) { ZlibDeflateWithOurParameters<6>(state); }
void OursGzipLevel9(benchmark::State& state) { Ours<9, true>(state); }
void OursRawLevel9(benchmark::State& state) { Ours<9, false>(state); }
void Compress2Level9(benchmark::State& state) { ZlibCompress2<9>(state); }
void DeflateLevel9(benchmark::State& state) { ZlibDeflateWithOurParameters<9>(state); }

BENCHMARK(OursGzipLevel6)->Unit(benchmark::kMillisecond);
BENCHMARK(OursRawLevel6)->Unit(benchmark::kMillisecond);
BENCHMARK(Compress2Level6)->Unit(benchmark::kMillisecond);
BENCHMARK(DeflateLevel6)->Unit(benchmark::kMillisecond);
BENCHMARK(OursGzipLevel9)->Unit(benchmark::kMillisecond);
BENCHMARK(OursRawLevel9)->Unit(benchmark::kMillisecond);
BENCHMARK(Compress2Level9)->Unit(benchmark::kMillisecond);
BENCHMARK(DeflateLevel9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"gzip member, level 6", "OursGzipLevel6", "Compress2Level6", "compress2", 1.1},
        {"raw deflate, level 6", "OursRawLevel6", "Compress2Level6", "compress2", 1.1},
        {"gzip member, level 9", "OursGzipLevel9", "Compress2Level9", "compress2", 1.1},
        {"raw deflate, level 9", "OursRawLevel9", "Compress2Level9", "compress2", 1.1},
        {"gzip member, level 6", "OursGzipLevel6", "DeflateLevel6", "zlib with our parameters", 1.1},
        {"gzip member, level 9", "OursGzipLevel9", "DeflateLevel9", "zlib with our parameters", 1.1},
    });
}
