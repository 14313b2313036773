// How long the game's art and sounds take to make at start-up.
#include <benchmark/benchmark.h>

#include "art/ArtLibrary.h"
#include "art/ArtNames.h"
#include "art/ArtParts.h"
#include "art/SoundLibrary.h"

namespace {

void BM_ArtLibraryBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(carrom::ArtLibrary::Build());
}
BENCHMARK(BM_ArtLibraryBuild)->Unit(benchmark::kMillisecond);

// Each family on its own: the boot screen waits for the small board, the UI, the pieces and the icons.
template <void (*Family)(carrom::ArtLibrary&)>
void BM_ArtFamily(benchmark::State& state) {
    for (auto _ : state) {
        carrom::ArtLibrary part;
        Family(part);
        benchmark::DoNotOptimize(part.sprites());  // families that draw on first use, whole
    }
}
BENCHMARK(BM_ArtFamily<carrom::art::AddBoard>)->Name("BM_ArtBoard")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtFamily<carrom::art::AddUi>)->Name("BM_ArtUi")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtFamily<carrom::art::AddPieces>)->Name("BM_ArtPieces")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtFamily<carrom::art::AddIcons>)->Name("BM_ArtIcons")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtFamily<carrom::art::AddStrikers>)->Name("BM_ArtStrikers")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtFamily<carrom::art::AddRoomThemes>)->Name("BM_ArtRoomThemes")->Unit(benchmark::kMillisecond);

// The board screen's board and the boot screen's smaller one, each on its own.
void BM_ArtSprite(benchmark::State& state, const char* name) {
    for (auto _ : state) benchmark::DoNotOptimize(carrom::ArtLibrary::Redraw(name));
}
BENCHMARK_CAPTURE(BM_ArtSprite, board, carrom::art::Board)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArtSprite, board_small, carrom::art::BoardSmall)->Unit(benchmark::kMillisecond);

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
