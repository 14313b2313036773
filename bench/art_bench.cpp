// How long the game's art and sounds take to make at start-up.
#include <benchmark/benchmark.h>

#include "art/ArtLibrary.h"
#include "art/SoundLibrary.h"

namespace {

void BM_ArtLibraryBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(carrom::ArtLibrary::Build());
}
BENCHMARK(BM_ArtLibraryBuild)->Unit(benchmark::kMillisecond);

void BM_SoundEffectsBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(carrom::SoundLibrary::Build());
}
BENCHMARK(BM_SoundEffectsBuild)->Unit(benchmark::kMillisecond);

// The music loop, made on first request rather than at start-up.
void BM_MusicLoop(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const carrom::SoundLibrary lib = carrom::SoundLibrary::Build();
        state.ResumeTiming();
        benchmark::DoNotOptimize(lib.Find(carrom::sound::MusicCalm));
    }
}
BENCHMARK(BM_MusicLoop)->Unit(benchmark::kMillisecond);

}  // namespace
