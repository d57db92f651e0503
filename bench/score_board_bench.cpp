// How long "Scores" takes to build the board's text from a damaged score.txt: a 20 MB list and a
// 300 kB line, from memory and from a real file (page cache).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/posix_score_store.h"
#include "form_fixture.h"
#include "scene/score_texts.h"

namespace vantrel {
namespace {

std::string DamagedList(std::size_t fillerBytes) {
  std::string text;
  text.reserve(fillerBytes + 400 * 1024);
  while (text.size() < fillerBytes) text += "# a line of text that fills the file up\r\n";
  text += "1=" + std::string(300 * 1024, '7') + "\r\n2=640\r\n";
  return text;
}

void BM_ScoreBoardFromMemory(benchmark::State& state) {
  test_support::TMemoryScoreStore store;
  store.files["/game/score.txt"] = DamagedList(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(LoadHighScoreText(store, "/game"));
}
BENCHMARK(BM_ScoreBoardFromMemory)->Arg(0)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

void BM_ScoreBoardFromFile(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
  ::mkdtemp(folder.data());
  std::ofstream(folder + "/score.txt", std::ios::binary)
      << DamagedList(static_cast<std::size_t>(state.range(0)));
  TPosixScoreStore store;
  for (auto _ : state) benchmark::DoNotOptimize(LoadHighScoreText(store, folder));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ScoreBoardFromFile)->Arg(0)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel
