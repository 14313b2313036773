// The updater's costs on a 100 MB package: verifying it (size and SHA-256 of the whole
// file, reported in MB/s), and downloading it from a local server, whose peak resident memory
// over the idle figure must stay within 10 MB (the body goes straight to the file).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/media/Sha256.h"
#include "shell/ApkUpdater.h"
#include "support/TestHttpServer.h"

namespace carrom {
namespace {

// A decimal size to match MB below, so the package counts as exactly 100 MB.
constexpr std::size_t PackageBytes = 100 * 1000 * 1000;
constexpr double MB = 1e6;

// Each byte depends only on its absolute position, so the content is the same however it is cut
// into pieces. That lets the file on disk and the served body share one digest. Position 1 gives
// 2654435761 >> 13 = 324027, whose low byte is 0xbb.
void Generate(std::size_t offset, char* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(((offset + i) * 2654435761u) >> 13);
}

// The package once: its bytes on disk under `dir`/updates and its digest.
struct Package {
    std::filesystem::path dir;
    std::string digest;

    Package() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/carrom-updater-bench-XXXXXX";
        dir = mkdtemp(pattern);
        std::filesystem::create_directories(dir / "updates");
        std::ofstream out(dir / "updates" / "update.apk", std::ios::binary);
        Sha256 h;
        std::string piece(1 << 20, '\0');
        // The package is hashed and written in 1 MiB pieces, so it is never whole in memory. After
        // 95 full pieces the last is cut to 385,280 bytes, and stepping by the piece's real size
        // ends the loop exactly at PackageBytes.
        for (std::size_t at = 0; at < PackageBytes; at += piece.size()) {
            piece.resize(std::min<std::size_t>(1 << 20, PackageBytes - at));
            Generate(at, piece.data(), piece.size());
            h.Update(piece);
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        digest = h.FinishHex();
    }
    ~Package() {
        // With an error code, remove_all reports failure without throwing a filesystem error out
        // of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Built on the first call and shared by both benchmarks, so the package is generated once; its
    // folder goes when the program exits.
    static Package& Get() {
        static Package p;
        return p;
    }
};

// Kilobytes from /proc/self/status ("VmRSS", "VmHWM").
double StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The colon makes the whole key match, not just the start of a longer one.
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size()));
    return 0;
}

// Starts the peak (VmHWM) over from the current resident size.
void ResetPeak() {
    // The temporary stream closes at the end of the statement, so the write has gone out before
    // the function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_VerifyPackage(benchmark::State& state) {
    Package& p = Package::Get();
    ApkUpdater updater;
    updater.dataDirectory = p.dir;
    updater.Configure("http://127.0.0.1/unused", PackageBytes, p.digest);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!updater.CheckAlreadyDownloaded()) state.SkipWithError("the package did not verify");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The whole package is read on each pass, so ten passes in 2 s would show as 500 MB/s in the
    // counter below.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PackageBytes));
    state.counters["MB/s"] = static_cast<double>(state.iterations()) * PackageBytes / MB / seconds;
}
BENCHMARK(BM_VerifyPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

// One whole attempt: transfer, move into place and verification.
void BM_DownloadPackage(benchmark::State& state) {
    Package& p = Package::Get();
    TestHttpServer server;
    TestHttpResponse body;
    // The body is given as a length and a generator. A 100 MB string built here would count
    // towards this process's resident memory and spoil the figure being measured.
    body.generatedBodyBytes = PackageBytes;
    body.generateBody = Generate;
    server.Route("GET", "/carrom.apk", body);
    // A folder of its own keeps the downloads away from the package that BM_VerifyPackage reads.
    const std::filesystem::path data = p.dir / "download";

    // Each pass overwrites these, so the counters describe the last one.
    double idleMb = 0, peakMb = 0, seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ApkUpdater updater;
        updater.dataDirectory = data;
        updater.Configure(server.Url("/carrom.apk"), PackageBytes, p.digest);
        // The package left by the pass before must go, so that each pass starts without one.
        std::filesystem::remove(updater.PackagePath());
        Scheduler::Get().Tick(0);
        // The peak is reset before the idle figure is read and before the download starts, so it
        // covers this pass alone.
        ResetPeak();
        idleMb = StatusKb("VmRSS") / 1000;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        updater.StartDownload();
        // Nothing else drives the updater here: this loop stands in for the game's frames, with
        // steps of 1/60 s but no waiting between them.
        while (updater.CurrentState() == ApkUpdater::State::Downloading ||
               updater.CurrentState() == ApkUpdater::State::Verifying) {
            Scheduler::Get().Tick(1.0 / 60);
            ++Time::frameCount;
            updater.Update();
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peakMb = StatusKb("VmHWM") / 1000;
        // The loop ends on any state other than the two it waits for, so failure has to be told
        // apart here.
        if (updater.CurrentState() != ApkUpdater::State::ReadyToInstall)
            state.SkipWithError(("the download failed: " + updater.LastError()).c_str());
    }
    state.counters["idle_MB"] = idleMb;
    state.counters["peak_MB"] = peakMb;
    state.counters["peak_over_idle_MB"] = peakMb - idleMb;
    state.counters["MB/s"] = PackageBytes / MB / seconds;
}
BENCHMARK(BM_DownloadPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace carrom
