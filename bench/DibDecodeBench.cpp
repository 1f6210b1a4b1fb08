// What a form costs to decode and to make a Qt image of: an A4 page at
// 150 dpi (1240 x 1754 pixels), 1 bit and 24 bits deep, and what a page
// costs once the form is decoded (the bytes compared, nothing decoded).
#include <benchmark/benchmark.h>

#include <string>

#include "dib/BmpWriter.h"
#include "platform/drawing/DibCache.h"
#include "platform/drawing/DibDecoder.h"
#include "platform/windows/DibImage.h"

namespace {

struct Blocks {
    std::string info;
    std::string bits;
    const BYTE* Info() const { return reinterpret_cast<const BYTE*>(info.data()); }
    const BYTE* Bits() const { return reinterpret_cast<const BYTE*>(bits.data()); }
};

Blocks A4Form(WORD nBitCount)
{
    bmp::Fields f;
    f.width = 1240;
    f.height = 1754;
    f.bitCount = nBitCount;
    const bmp::File file = bmp::Make(f);
    return Blocks{file.bytes.substr(14, file.offBits - 14), file.image};
}

void Decode(benchmark::State& state)
{
    const Blocks form = A4Form(static_cast<WORD>(state.range(0)));
    for (auto _ : state) {
        DECODEDDIB dib;
        benchmark::DoNotOptimize(AfxDecodeDib(form.Info(), form.info.size(), form.Bits(), form.bits.size(), dib));
    }
}
BENCHMARK(Decode)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

void DecodeToQImage(benchmark::State& state)
{
    const Blocks form = A4Form(static_cast<WORD>(state.range(0)));
    for (auto _ : state) {
        DECODEDDIB dib;
        AfxDecodeDib(form.Info(), form.info.size(), form.Bits(), form.bits.size(), dib);
        benchmark::DoNotOptimize(AfxDibToQImage(dib));
    }
}
BENCHMARK(DecodeToQImage)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

void PageWithDecodedForm(benchmark::State& state)
{
    const Blocks form = A4Form(static_cast<WORD>(state.range(0)));
    for (auto _ : state) {
        const auto dib = AfxDecodedDibFor(form.Info(), form.info.size(), form.Bits(), form.bits.size());
        benchmark::DoNotOptimize(AfxDibImage(dib, QRect(0, 0, dib->nWidth, dib->nHeight), false, false));
    }
}
BENCHMARK(PageWithDecodedForm)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
