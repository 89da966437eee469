// How long a large keyword hierarchy takes to read and write as a keyword text file and as the store:
// an import runs behind the overlay and the store is read when the keyword manager first starts.
#include <ledgerine/keywords/KeywordManager.h>
#include <ledgerine/keywords/ThesaurusReader.h>
#include <ledgerine/keywords/ThesaurusWriter.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using foundation::Ref;
using ledgerine::KeywordItem;

// 20 groups of 50 places of 50 names each, every name with a synonym: 51,020 keywords.
std::vector<Ref<KeywordItem>> largeTree() {
    // Built from the leaves up, as each item takes its finished children when it is made: 50,000
    // names, then 1,000 places, then 20 groups.
    std::vector<Ref<KeywordItem>> groups;
    for (int g = 0; g < 20; ++g) {
        std::vector<Ref<KeywordItem>> places;
        for (int p = 0; p < 50; ++p) {
            std::vector<Ref<KeywordItem>> names;
            // The third argument is true for n = 0, 7, ... 49, which is 8 names in each place and
            // 8,000 in the tree. Names and aliases repeat from place to place, so only the path
            // tells two of them apart.
            for (int n = 0; n < 50; ++n)
                names.push_back(foundation::make<KeywordItem>(
                    "Name " + std::to_string(n), false, n % 7 == 0,
                    std::vector<std::string>{"alias " + std::to_string(n)}, std::vector<Ref<KeywordItem>>{}));
            places.push_back(foundation::make<KeywordItem>("Place " + std::to_string(p), false, false,
                                                           std::vector<std::string>{}, std::move(names)));
        }
        groups.push_back(foundation::make<KeywordItem>("Group " + std::to_string(g), true, false,
                                                       std::vector<std::string>{}, std::move(places)));
    }
    return groups;
}

// The text comes from the writer before timing starts, so a change to what the writer puts out
// also changes this benchmark's input.
void BM_ThesaurusRead(benchmark::State& state) {
    const std::string text = ledgerine::ThesaurusWriter().encode(largeTree());
    for (auto _ : state)
        benchmark::DoNotOptimize(ledgerine::ThesaurusReader().read(text));
    // Set after the loop, when the iteration count is final; passes times text size lets the
    // library report bytes per second.
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}
BENCHMARK(BM_ThesaurusRead)->Unit(benchmark::kMillisecond);

// The tree is built once and encoded anew in each pass. DoNotOptimize keeps the compiler from
// dropping a result that nothing uses.
void BM_ThesaurusWrite(benchmark::State& state) {
    const auto tree = largeTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(ledgerine::ThesaurusWriter().encode(tree));
}
BENCHMARK(BM_ThesaurusWrite)->Unit(benchmark::kMillisecond);

void BM_KeywordStoreDecode(benchmark::State& state) {
    const std::string text = ledgerine::KeywordManager::encode(largeTree());
    for (auto _ : state)
        benchmark::DoNotOptimize(ledgerine::KeywordManager::decode(text));
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}
BENCHMARK(BM_KeywordStoreDecode)->Unit(benchmark::kMillisecond);

// Encodes the same tree as BM_ThesaurusWrite, so the two times can be compared directly.
void BM_KeywordStoreEncode(benchmark::State& state) {
    const auto tree = largeTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(ledgerine::KeywordManager::encode(tree));
}
BENCHMARK(BM_KeywordStoreEncode)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so it has to stand outside the namespace.
BENCHMARK_MAIN();
