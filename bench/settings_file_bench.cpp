// Reading and writing a large bz.ini as the window does: its start reads the
// three keys of section "配置" one call each, and its close writes two keys
// one call each. The file is "[配置]", then blank lines or "k=v" lines, then
// the keys, so that every call walks the whole file. The sizes: 10 MB, just
// under the largest file that is read as settings, and 100 MB, which is over
// it. For each: the wall time, and the peak memory the calls added (the
// process's resident high-water mark above what it held before them), also
// as a multiple of the file's size, and whether the calls took effect: the
// values read as written, or both keys written.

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
constexpr char16_t kFolder[] = u"/home/u/下载图片/";
// What the file's own lines add to its filler.
constexpr size_t kKeyLinesSize = 64;
constexpr size_t kJustUnderTheBound = platform::kSettingsFileSizeLimit - kKeyLinesSize;

enum class Filler { kBlankLines, kKeyLines };

std::string FillerLine(Filler filler) { return filler == Filler::kBlankLines ? "\n" : "k=v\n"; }

// One file per kind and size for the whole run, written a block at a time so
// that the benchmark process does not hold it.
const std::string& SettingsFile(Filler filler, size_t fillerSize) {
  static const test::TemporaryFolder folder;
  static std::map<std::pair<Filler, size_t>, std::string> files;
  auto [at, made] = files.try_emplace({filler, fillerSize});
  if (!made) return at->second;
  at->second = (folder.path() / ("bz-" + std::to_string(files.size()) + ".ini")).string();
  std::ofstream out(at->second, std::ios::binary);
  out << "[配置]\n";
  const std::string line = FillerLine(filler);
  std::string block;
  while (block.size() < 1024 * 1024) block += line;
  for (size_t left = fillerSize; left > 0;) {
    const size_t lines = std::min(left, block.size()) / line.size();
    out.write(block.data(), static_cast<std::streamsize>(lines * line.size()));
    left = lines == 0 ? 0 : left - lines * line.size();
  }
  out << "APIkey=\n保存地址=" << Utf16ToUtf8(kFolder) << "\n";
  return at->second;
}

// Runs `calls` once an iteration and reports their peak memory and whether
// they took effect.
template <class Calls>
void Measure(benchmark::State& state, const std::string& path, Calls calls) {
  const double fileSize = static_cast<double>(std::filesystem::file_size(path));
  double peakAdded = 0;
  bool tookEffect = true;
  for (auto _ : state) {
    // What an earlier call freed goes back to the system first, so that this
    // call's memory shows in the high-water mark even where it reuses it.
    malloc_trim(0);
    bench::ResetPeakResident();
    const long before = bench::StatusKiB("VmRSS:");
    tookEffect = calls() && tookEffect;
    peakAdded = std::max(peakAdded, (bench::StatusKiB("VmHWM:") - before) * 1024.0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileSize));
  state.counters["file_MB"] = fileSize / kMB;
  state.counters["peak_MiB"] = peakAdded / kMiB;
  state.counters["peak_per_file_size"] = peakAdded / fileSize;
  state.counters["took_effect"] = tookEffect;
}

void BM_Start(benchmark::State& state, Filler filler) {
  const std::string& path = SettingsFile(filler, static_cast<size_t>(state.range(0)));
  Measure(state, path, [&] {
    if (!platform::FileExists(path)) return false;
    const Text key = platform::ReadProfileString(kSection, u"APIkey", u"", path);
    const Text folder = platform::ReadProfileString(kSection, u"保存地址", u"", path);
    const Text address = platform::ReadProfileString(kSection, u"服务地址", u"", path);
    return key.empty() && address.empty() && folder == kFolder;
  });
}

void BM_Close(benchmark::State& state, Filler filler) {
  const std::string& path = SettingsFile(filler, static_cast<size_t>(state.range(0)));
  Measure(state, path, [&] {
    const bool keyWritten = platform::WriteProfileString(kSection, u"APIkey", u"", path);
    return platform::WriteProfileString(kSection, u"保存地址", kFolder, path) && keyWritten;
  });
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(10 * kMB)->Arg(kJustUnderTheBound)->Arg(100 * kMB);
  // One iteration each: a slow build takes tens of seconds for 100 MB.
  benchmark->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Start, blank_lines, Filler::kBlankLines)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Start, key_lines, Filler::kKeyLines)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Close, blank_lines, Filler::kBlankLines)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Close, key_lines, Filler::kKeyLines)->Apply(Sizes);

}  // namespace
}  // namespace bz

BENCHMARK_MAIN();
