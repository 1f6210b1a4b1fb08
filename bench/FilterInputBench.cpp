// What the filter's readers of a job's input cost when the input is as large
// as they take: a queue's PPD of 274,185 sheet names (one short line each,
// just within the 8 MiB bound) and an options argument of 100,000 option
// names. Each must read in well under a second: both are linear.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/spool/CupsOptions.h"
#include "platform/spool/PpdSheets.h"

namespace {

constexpr int PPD_SHEETS = 274185;
constexpr int OPTION_NAMES = 100000;

void ReadPpd(benchmark::State& state)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "lumo-ppd-bench.ppd";
    {
        std::ofstream out(path, std::ios::binary);
        out << "*PPD-Adobe: \"4.3\"\n*DefaultPageSize: " << PPD_SHEETS - 1 << "\n";
        for (int n = 0; n < PPD_SHEETS; ++n)
            out << "*PaperDimension " << n << ": \"1 1\"\n";
    }
    CPpdSheets sheets;
    std::string strError;
    for (auto _ : state) {
        if (!sheets.Read(path.string(), strError))
            state.SkipWithError(strError.c_str());
        benchmark::DoNotOptimize(sheets.DefaultSize());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void ReadOptions(benchmark::State& state)
{
    std::string arg;
    for (int n = 0; n < OPTION_NAMES; ++n)
        arg += "option-" + std::to_string(n) + "=" + std::to_string(n) + " ";
    arg += "lumo-options='1 L couriernew b n 1006'";
    for (auto _ : state) {
        const CCupsOptions options(arg.c_str());
        benchmark::DoNotOptimize(options.Get("lumo-options"));
    }
}

} // namespace

BENCHMARK(ReadPpd)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOptions)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
