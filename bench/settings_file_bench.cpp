// Reading and writing a large bz.ini: one key read, as the window's set-up
// reads each of its keys, and one key written, as closing the window writes
// each of its keys. The file is "[配置]", then 10 MB or 100 MB of blank lines
// or of "k=v" lines, then the key, so that both walk the whole file. For
// each: the wall time, and the peak memory the call added (the process's
// resident high-water mark above what it held before the call), also as a
// multiple of the file's size.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "platform/settings_file.h"
#include "resident_memory.h"
#include "support/temporary_files.h"

namespace bz {
namespace {

constexpr size_t kMB = 1000 * 1000;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr char16_t kSection[] = u"配置";
constexpr char16_t kKey[] = u"保存地址";

enum class Filler { kBlankLines, kKeyLines };

std::string FillerLine(Filler filler) { return filler == Filler::kBlankLines ? "\n" : "k=v\n"; }

// One file per kind and size for the whole run, written a block at a time so
// that the benchmark process does not hold it.
const std::string& SettingsFile(Filler filler, size_t size) {
  static const test::TemporaryFolder folder;
  static std::map<std::pair<Filler, size_t>, std::string> files;
  auto [at, made] = files.try_emplace({filler, size});
  if (!made) return at->second;
  at->second = (folder.path() / ("bz-" + std::to_string(files.size()) + ".ini")).string();
  std::ofstream out(at->second, std::ios::binary);
  out << "[配置]\n";
  std::string block;
  const std::string line = FillerLine(filler);
  while (block.size() < 1024 * 1024) block += line;
  for (size_t written = 0; written < size; written += block.size()) out << block;
  out << "保存地址=/home/u/下载图片/\n";
  return at->second;
}

// Runs `call` once an iteration and reports its peak memory.
template <class Call>
void Measure(benchmark::State& state, const std::string& path, Call call) {
  const double fileSize = static_cast<double>(std::filesystem::file_size(path));
  double peakAdded = 0;
  for (auto _ : state) {
    // What an earlier call freed goes back to the system first, so that this
    // call's memory shows in the high-water mark even where it reuses it.
    malloc_trim(0);
    bench::ResetPeakResident();
    const long before = bench::StatusKiB("VmRSS:");
    if (!call()) state.SkipWithError("the call failed");
    peakAdded = std::max(peakAdded, (bench::StatusKiB("VmHWM:") - before) * 1024.0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileSize));
  state.counters["peak_MiB"] = peakAdded / kMiB;
  state.counters["peak_per_file_size"] = peakAdded / fileSize;
}

void BM_Read(benchmark::State& state, Filler filler) {
  const std::string& path = SettingsFile(filler, static_cast<size_t>(state.range(0)) * kMB);
  Measure(state, path, [&] { return platform::ReadProfileString(kSection, kKey, u"", path) == u"/home/u/下载图片/"; });
}

void BM_Write(benchmark::State& state, Filler filler) {
  const std::string& path = SettingsFile(filler, static_cast<size_t>(state.range(0)) * kMB);
  Measure(state, path, [&] { return platform::WriteProfileString(kSection, kKey, u"/home/u/下载图片/", path); });
}

// One iteration each: a slow build takes tens of seconds for 100 MB.
BENCHMARK_CAPTURE(BM_Read, blank_lines, Filler::kBlankLines)
    ->Arg(10)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, key_lines, Filler::kKeyLines)
    ->Arg(10)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, blank_lines, Filler::kBlankLines)
    ->Arg(10)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, key_lines, Filler::kKeyLines)
    ->Arg(10)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bz

BENCHMARK_MAIN();
