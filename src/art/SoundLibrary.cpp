// The game's sounds. Short, soft-edged and low in harsh highs: clacks are damped partials with
// a breath of noise, thuds are falling sine sweeps, chimes are bells through a small room.
#include "art/SoundLibrary.h"

#include <chrono>

#include "art/Synth.h"
#include "platform/core/Log.h"

namespace carrom {

using namespace art::synth;
using art::Rng;

namespace {

// Synthesises the game's sounds and serves them as clips by name. A recipe fills a Buffer with
// notes and noise, often through small helpers such as this one, which maps note 69 to 440 Hz and
// doubles it every 12 steps; it then shapes the mix and ends in ToClip. Build renders the effects
// at once but queues the music as functions, which Find runs on first request. _index maps a name
// to its place in _clips. Find and BuildDeferred are const, yet they change these lists.
double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Each entry is a frequency ratio, a strength and a decay. The ratios that are not whole numbers
// give the metallic colour, and higher partials fade sooner: with d = 0.5 the top one gets 0.04.
std::vector<Partial> Bell(float d) {
    return {{1, 1, d},
            {2.0f, 0.45f, d * 0.5f},
            {2.76f, 0.3f, d * 0.35f},
            {5.4f, 0.12f, d * 0.15f},
            {8.93f, 0.04f, d * 0.08f}};
}
std::vector<Partial> Marimba(float d) {
    return {{1, 1, d}, {3.93f, 0.3f, d * 0.18f}, {9.2f, 0.06f, d * 0.06f}};
}
std::vector<Partial> Pluck(float d) {
    return {{1, 1, d}, {2, 0.4f, d * 0.55f}, {3, 0.2f, d * 0.35f}, {4, 0.08f, d * 0.25f}};
}
// Five whole-number harmonics, the second at about 0.47 and the fifth at 0.17 of the first. The
// decay is 0, and the notes played with it set their own attack and release.
std::vector<Partial> Brass() {
    std::vector<Partial> p;
    for (int h = 1; h <= 5; ++h)
        p.push_back({static_cast<float>(h), 1.0f / std::pow(static_cast<float>(h), 1.1f), 0});
    return p;
}

// A damped "clack": a few inharmonic partials and a short breath of noise.
void Clack(Buffer& b, double at, float f0, float decay, float noiseAmp, std::uint64_t seed, float amp = 1) {
    Note n;
    n.start = at;
    n.length = decay * 8;
    n.freq = f0;
    n.amp = amp;
    n.attack = 0.0004f;
    AddTone(b, n, {{1, 1, decay}, {1.58f, 0.55f, decay * 0.6f}, {2.24f, 0.28f, decay * 0.35f}});
    AddNoise(b, at, 0.02, noiseAmp * amp, f0 * 1.6f, 1.2f, 0.003f, seed);
}

// A soft thud: a sine falling in pitch, with a low knock.
void Thud(Buffer& b, double at, float fromHz, float toHz, float decay, float amp, std::uint64_t seed) {
    Note n;
    n.start = at;
    n.length = decay * 6;
    n.freq = fromHz;
    n.glideTo = toHz;
    n.amp = amp;
    n.attack = 0.001f;
    AddTone(b, n, {{1, 1, decay}, {2.1f, 0.25f, decay * 0.4f}});
    AddNoise(b, at, 0.05, amp * 0.6f, 700, 0.7f, 0.008f, seed);
}

// A metallic clink of a small coin.
void Clink(Buffer& b, double at, float f0, float amp, float decay) {
    Note n;
    n.start = at;
    n.length = decay * 6;
    n.freq = f0;
    n.amp = amp;
    n.attack = 0.0003f;
    AddTone(b, n,
            {{1, 1, decay},
             {1.47f, 0.7f, decay * 0.8f},
             {2.09f, 0.45f, decay * 0.5f},
             {2.9f, 0.2f, decay * 0.3f}});
}

void Tick(Buffer& b, double at, float f0, float amp, std::uint64_t seed) {
    Note n;
    n.start = at;
    n.length = 0.06;
    n.freq = f0;
    n.amp = amp;
    n.attack = 0.0003f;
    AddTone(b, n, {{1, 1, 0.010f}, {2.3f, 0.3f, 0.005f}});
    AddNoise(b, at, 0.01, amp * 0.5f, f0 * 1.2f, 2.0f, 0.0015f, seed);
}

AudioClipPtr CoinHitCoinSound() {
    Buffer b(0.10);
    Clack(b, 0, 2350, 0.016f, 0.5f, 1);
    Clack(b, 0.0015, 3720, 0.008f, 0.2f, 2, 0.4f);
    return ToClip(sound::CoinHitCoin, b, 0.6f);
}

AudioClipPtr StrikerHitSound() {
    Buffer b(0.16);
    Clack(b, 0, 1480, 0.026f, 0.6f, 3);
    Thud(b, 0, 240, 170, 0.022f, 0.5f, 4);
    return ToClip(sound::StrikerHit, b, 0.75f);
}

AudioClipPtr CoinHitEdgeSound() {
    Buffer b(0.20);
    Thud(b, 0, 165, 110, 0.045f, 1.0f, 5);
    Clack(b, 0, 640, 0.02f, 0.2f, 6, 0.35f);
    Filter(b, Biquad::LowPass(3500));
    return ToClip(sound::CoinHitEdge, b, 0.6f);
}

AudioClipPtr StrikerHitEdgeSound() {
    Buffer b(0.26);
    Thud(b, 0, 130, 82, 0.065f, 1.0f, 7);
    Clack(b, 0, 480, 0.03f, 0.25f, 8, 0.4f);
    Filter(b, Biquad::LowPass(3000));
    return ToClip(sound::StrikerHitEdge, b, 0.72f);
}

AudioClipPtr PotSound() {
    Buffer b(0.50);
    Thud(b, 0, 210, 150, 0.05f, 0.9f, 9);
    // Hollow body of the pocket, falling slightly.
    Note hollow;
    hollow.length = 0.4;
    hollow.freq = 330;
    hollow.glideTo = 290;
    hollow.amp = 0.35f;
    hollow.attack = 0.004f;
    AddTone(b, hollow, {{1, 1, 0.09f}, {1.5f, 0.3f, 0.05f}});
    // The net settling.
    const double at[] = {0.055, 0.105, 0.15, 0.19};
    // Four bursts with shrinking gaps of 50, 45 and 40 ms and strengths of 0.28, 0.14, 0.09 and
    // 0.07, each with its own seed so that they do not sound copied.
    for (int i = 0; i < 4; ++i) AddNoise(b, at[i], 0.03, 0.28f / (i + 1), 1900, 1.5f, 0.006f, 20 + i);
    Thud(b, 0.21, 120, 90, 0.04f, 0.35f, 10);
    Filter(b, Biquad::LowPass(4500));
    Reverb(b, 0.12f, 0.4f);
    return ToClip(sound::Pot, b, 0.75f);
}

AudioClipPtr FoulSound() {
    Buffer b(0.62);
    const double starts[] = {0.0, 0.2};
    const double lengths[] = {0.16, 0.32};
    const double freqs[] = {196, 147};
    for (int i = 0; i < 2; ++i) {
        Note n;
        n.start = starts[i];
        n.length = lengths[i];
        n.freq = freqs[i];
        n.amp = 0.5f;
        n.attack = 0.012f;
        n.release = 0.06f;
        n.vibratoHz = 6;
        n.vibratoDepth = 0.006f;
        AddTone(b, n, Brass());
    }
    Filter(b, Biquad::LowPass(1100, 0.6f));
    Filter(b, Biquad::LowPass(1800));
    Reverb(b, 0.10f, 0.3f);
    return ToClip(sound::Foul, b, 0.42f);
}

AudioClipPtr QueenCoveredSound() {
    Buffer b(1.8);
    const int notes[] = {84, 88, 91, 96};
    const double at[] = {0, 0.09, 0.18, 0.30};
    // A rising C major arpeggio. The last note is louder and rings longer, and its start of 0.30
    // plus its length of 1.5 fills the 1.8 second buffer exactly.
    for (int i = 0; i < 4; ++i) {
        Note n;
        n.start = at[i];
        n.length = 1.5;
        n.freq = Midi(notes[i]);
        n.amp = i == 3 ? 0.9f : 0.7f;
        AddTone(b, n, Bell(i == 3 ? 0.9f : 0.5f));
    }
    Filter(b, Biquad::LowPass(7000));
    Reverb(b, 0.3f, 0.7f);
    return ToClip(sound::QueenCovered, b, 0.7f);
}

// Two marimba notes whose direction tells whose turn it is: Build passes 79 to 84, rising, for
// MyTurn and 76 to 72, falling, for OpponentTurn.
AudioClipPtr TurnSound(const char* name, int first, int second, float amp, float decay) {
    Buffer b(0.75);
    Note n;
    n.length = 0.7;
    n.freq = Midi(first);
    n.amp = amp * 0.8f;
    AddTone(b, n, Marimba(decay));
    n.start = 0.11;
    n.freq = Midi(second);
    n.amp = amp;
    AddTone(b, n, Marimba(decay * 1.3f));
    Reverb(b, 0.18f, 0.5f);
    return ToClip(name, b, amp * 0.7f);
}

AudioClipPtr WinSound() {
    Buffer b(2.6);
    // A quick rising call, then the held chord with a shimmer on top.
    const int call[] = {60, 67, 72};
    for (int i = 0; i < 3; ++i) {
        Note n;
        n.start = i * 0.12;
        n.length = 0.14;
        n.freq = Midi(call[i]);
        n.amp = 0.45f;
        n.attack = 0.01f;
        n.release = 0.05f;
        AddTone(b, n, Brass());
    }
    for (int note : {60, 64, 67, 72}) {
        Note n;
        n.start = 0.38;
        n.length = 1.6;
        n.freq = Midi(note);
        n.amp = 0.35f;
        n.attack = 0.03f;
        n.release = 0.7f;
        n.vibratoHz = 5.5f;
        n.vibratoDepth = 0.003f;
        AddTone(b, n, Brass());
    }
    // Filters the brass only: the sparkle is added afterwards and keeps its highs, while the
    // reverb then covers both.
    Filter(b, Biquad::LowPass(2600, 0.6f));
    const int sparkle[] = {84, 88, 91, 96, 100};
    for (int i = 0; i < 5; ++i) {
        Note n;
        n.start = 0.40 + i * 0.07;
        n.length = 1.2;
        n.freq = Midi(sparkle[i]);
        n.amp = 0.22f;
        AddTone(b, n, Bell(0.5f));
    }
    Reverb(b, 0.3f, 0.75f);
    return ToClip(sound::Win, b, 0.78f);
}

AudioClipPtr LoseSound() {
    Buffer b(2.0);
    const int notes[] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        Note n;
        n.start = i * 0.32;
        n.length = i == 3 ? 0.9 : 0.34;
        n.freq = Midi(notes[i]);
        n.amp = 0.5f;
        n.attack = 0.02f;
        n.release = i == 3 ? 0.6f : 0.08f;
        n.vibratoHz = i == 3 ? 5.0f : 0.0f;
        n.vibratoDepth = i == 3 ? 0.01f : 0.0f;
        AddTone(b, n, {{1, 1, 0}, {2, 0.3f, 0}, {3, 0.12f, 0}});
    }
    Filter(b, Biquad::LowPass(1600));
    Reverb(b, 0.25f, 0.6f);
    return ToClip(sound::Lose, b, 0.42f);
}

// Friction noise: band-passed noise whose loudness wanders slowly.
void Friction(Buffer& b, float centreHz, float q, float wobbleHz, std::uint64_t seed) {
    Rng rng(seed);
    Biquad band = Biquad::BandPass(centreHz, q, b.rate);
    Biquad low = Biquad::LowPass(centreHz * 2.5f, 0.707f, b.rate);
    float wobble = 0.5f, target = 0.5f;
    // The number of samples between new loudness targets: 14 Hz at a rate of 22050 gives 1575.
    // wobbleHz must be above 0 and no higher than the rate, or step is no usable divisor below.
    const int step = static_cast<int>(b.rate / wobbleHz);
    // Scaled by the rate so that the glide takes the same time at half rate, where the factor
    // doubles to 0.0016.
    const float follow = 0.0008f * kRate / b.rate;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i % step == 0) target = rng.Range(0.55f, 1.0f);
        wobble += (target - wobble) * follow;
        b.s[i] += wobble * low.Process(band.Process(rng.Uniform() * 2 - 1));
    }
}

AudioClipPtr StrikerDragLoopSound() {
    // The extra 0.15 seconds is the stretch given to CrossfadeLoop to hide the seam, so the two
    // numbers must change together.
    Buffer b(1.2 + 0.15, false);
    Friction(b, 1300, 0.8f, 9, 31);
    Friction(b, 420, 0.9f, 5, 32);
    CrossfadeLoop(b, 0.15);
    b.loop = true;
    return ToClip(sound::StrikerDragLoop, b, 0.45f);
}

AudioClipPtr StrikerMovingSound() {
    // A low rumble: half rate is plenty.
    Buffer b(5.0, false, kRate / 2);
    Friction(b, 520, 0.7f, 14, 41);
    Friction(b, 230, 1.0f, 7, 42);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / b.rate;
        // Fades in over 30 ms and out over the last 1.5 seconds, passing half volume at 4.25, so
        // the clip starts and ends without a click. The 5.0 has to match the buffer's length.
        const double in = std::min(1.0, t / 0.03), out = std::min(1.0, (5.0 - t) / 1.5);
        b.s[i] *= static_cast<float>(in * out);
    }
    Buffer full = Upsample2x(b);
    return ToClip(sound::StrikerMoving, full, 0.5f);
}

// The buffer is made to wrap, so the last ping, which runs from 1.8 to 3.0, carries on over the
// start and hides the loop point.
AudioClipPtr SearchingLoopSound() {
    Buffer b(2.4, true);
    const int notes[] = {81, 88, 85, 88};
    for (int i = 0; i < 4; ++i) {
        Note n;
        n.start = i * 0.6;
        n.length = 1.2;
        n.freq = Midi(notes[i]);
        n.amp = i == 0 ? 0.5f : 0.35f;
        AddTone(b, n, Bell(0.35f));
    }
    // A soft drone under the pings, breathing once per loop.
    Buffer drone(2.4, true);
    for (int note : {57, 64}) {
        Note n;
        n.length = 2.4;
        n.freq = Midi(note);
        n.amp = 0.06f;
        n.attack = 0;
        AddTone(drone, n, {{1, 1, 0}, {2, 0.3f, 0}});
    }
    // Sin counts in turns here: the quarter-turn offset puts the quietest point, 0.2, at the loop
    // seam and the loudest, 1.0, halfway through.
    for (std::size_t i = 0; i < b.size(); ++i)
        b.s[i] += drone.s[i] * (0.6f + 0.4f * Sin(static_cast<double>(i) / drone.size() - 0.25));
    Reverb(b, 0.35f, 0.8f);
    return ToClip(sound::SearchingLoop, b, 0.5f);
}

AudioClipPtr MatchFoundSound() {
    Buffer b(1.6);
    Note sweep;
    sweep.length = 0.28;
    sweep.freq = 300;
    sweep.glideTo = 1200;
    sweep.amp = 0.25f;
    sweep.attack = 0.05f;
    sweep.release = 0.05f;
    AddTone(b, sweep, {{1, 1, 0}, {2, 0.2f, 0}});
    for (int note : {74, 78, 81, 86}) {
        Note n;
        n.start = 0.26;
        n.length = 1.3;
        n.freq = Midi(note);
        n.amp = 0.35f;
        AddTone(b, n, Bell(0.6f));
        Note body = n;
        body.amp = 0.18f;
        body.attack = 0.01f;
        body.release = 0.5f;
        body.length = 0.8;
        AddTone(b, body, {{1, 1, 0.4f}, {2, 0.5f, 0.3f}, {3, 0.3f, 0.2f}});
    }
    Filter(b, Biquad::LowPass(7000));
    Reverb(b, 0.3f, 0.7f);
    return ToClip(sound::MatchFound, b, 0.75f);
}

AudioClipPtr CoinFallSound() {
    Buffer b(1.1);
    Rng rng(51);
    double t = 0;
    for (int i = 0; i < 16; ++i) {
        // Later coins get quieter, down to a factor of 0.375 for the last, and the gaps stretch by
        // 2 ms each time, so the pour thins out.
        Clink(b, t, rng.Range(2900, 4300), rng.Range(0.4f, 1.0f) * (1 - i / 24.0f), rng.Range(0.04f, 0.09f));
        t += 0.02 + 0.05 * rng.Uniform() + i * 0.002;
    }
    Filter(b, Biquad::LowPass(9000));
    Reverb(b, 0.12f, 0.4f);
    return ToClip(sound::CoinFall, b, 0.55f);
}

AudioClipPtr CoinTickSound() {
    Buffer b(0.09);
    Clink(b, 0, 3600, 1, 0.025f);
    Filter(b, Biquad::LowPass(9000));
    return ToClip(sound::CoinTick, b, 0.4f);
}

AudioClipPtr TimerTickSound() {
    Buffer b(0.07);
    Tick(b, 0, 1800, 1, 61);
    return ToClip(sound::TimerTick, b, 0.45f);
}

AudioClipPtr TimerWarningSound() {
    Buffer b(10.0);
    // One pass a second, with a tick on the second and a softer one halfway. From k = 7 pitch and
    // level rise; from k = 5 a thud joins, growing from 0.25 to 0.65. The seed ranges do not
    // overlap, so no noise burst repeats.
    for (int k = 0; k < 10; ++k) {
        const bool urgent = k >= 7;
        Tick(b, k, urgent ? 2300.0f : 1800.0f, urgent ? 1.0f : 0.7f, 70 + k);
        Tick(b, k + 0.5, urgent ? 2000.0f : 1500.0f, urgent ? 0.8f : 0.45f, 90 + k);
        if (k >= 5) Thud(b, k, 90, 60, 0.06f, 0.25f + 0.1f * (k - 5), 110 + k);  // a heartbeat
    }
    return ToClip(sound::TimerWarning, b, 0.5f);
}

AudioClipPtr ButtonClickSound() {
    Buffer b(0.07);
    Note n;
    n.length = 0.06;
    n.freq = 1150;
    n.glideTo = 650;
    n.attack = 0.0008f;
    AddTone(b, n, {{1, 1, 0.016f}, {2, 0.15f, 0.008f}});
    AddNoise(b, 0, 0.008, 0.3f, 3000, 1.0f, 0.0015f, 81);
    return ToClip(sound::ButtonClick, b, 0.45f);
}

// `transpose` semitones and `beat` seconds make the rooms' variations of the same piece.
AudioClipPtr MusicPiece(const char* name, int transpose, double beat) {
    // 80 beats a minute, C - Am - F - G twice; a bell melody joins the second time round.
    // Soft material, so it is rendered at half rate and the accompaniment only once.
    const double bar = 4 * beat;
    constexpr int half = kRate / 2;
    Buffer accompaniment(4 * bar, true, half);
    struct Chord {
        int bass;
        int pad[3];
        int arp[4];
    };
    const Chord chords[4] = {
        {48, {64, 67, 71}, {72, 76, 79, 83}},
        {45, {64, 67, 72}, {69, 72, 76, 79}},
        {41, {65, 69, 72}, {65, 69, 72, 76}},
        {43, {62, 67, 71}, {67, 71, 74, 79}},
    };
    const int patternA[8] = {0, 1, 2, 3, 2, 1, 2, 1}, patternB[8] = {0, 2, 1, 3, 1, 2, 3, 2};
    Rng rng(97);
    for (int i = 0; i < 4; ++i) {
        const Chord& c = chords[i];
        const double t0 = i * bar;
        // Pad: slow, detuned pairs that overlap into the next bar (and wrap into the first).
        for (int p : c.pad) {
            Note n;
            // At a beat of 0.75 the first chord starts at 11.8, just before the 12 second loop
            // ends, and the second at 14.8, which wraps to 2.8. Adding 4 * bar keeps the start
            // from going negative.
            n.start = t0 + 4 * bar - 0.2;  // wraps: starts just before its bar
            n.length = bar + 0.9;
            n.freq = Midi(p + transpose);
            n.amp = 0.10f;
            n.attack = 0.9f;
            n.release = 1.1f;
            AddTone(accompaniment, n, {{1, 1, 0}, {1.003f, 0.8f, 0}});
        }
        // Bass: the root on the bar, the fifth on beat three.
        Note bass;
        bass.start = t0;
        bass.length = 2.4;
        bass.freq = Midi(c.bass + transpose);
        bass.amp = 0.42f;
        bass.attack = 0.01f;
        AddTone(accompaniment, bass, {{1, 1, 1.0f}, {2, 0.25f, 0.5f}});
        bass.start = t0 + 2 * beat;
        bass.freq = Midi(c.bass + 7 + transpose);
        bass.amp = 0.25f;
        bass.length = 1.6;
        AddTone(accompaniment, bass, {{1, 1, 0.8f}, {2, 0.25f, 0.4f}});
        // Harp arpeggio in eighths, gently humanised.
        const int* pattern = (i % 2) ? patternB : patternA;
        for (int e = 0; e < 8; ++e) {
            Note n;
            // The random shift could put the very first note up to 6 ms before zero, hence the
            // clamp.
            n.start = std::max(0.0, t0 + e * beat / 2 + rng.Range(-0.006f, 0.006f));
            n.length = 1.2;
            n.freq = Midi(c.arp[pattern[e]] + transpose);
            n.amp = (e == 0 ? 0.30f : 0.22f) * rng.Range(0.8f, 1.0f);
            AddTone(accompaniment, n, Pluck(0.45f));
        }
    }
    Buffer b(8 * bar, true, half);
    // Lays the accompaniment down twice by assignment, so this has to come before the melody is
    // added.
    for (std::size_t i = 0; i < b.size(); ++i) b.s[i] = accompaniment.s[i % accompaniment.size()];
    const struct {
        double at;
        int note;
    } melody[] = {{12.0, 88}, {15.0, 86}, {16.5, 83}, {18.0, 84}, {19.5, 81}, {21.0, 83}, {22.5, 86}};
    for (auto m : melody) {
        Note n;
        // Melody times are written for a beat of 0.75 and rescaled: 12.0 becomes 10.56 at a beat
        // of 0.66, still the start of the fifth bar.
        n.start = m.at * beat / 0.75;
        n.length = 2.0;
        n.freq = Midi(m.note + transpose);
        n.amp = 0.16f;
        AddTone(b, n, Marimba(0.9f));
    }
    Filter(b, Biquad::LowPass(6000, 0.707f, half));
    Reverb(b, 0.35f, 0.85f, 0.4f);
    Buffer full = Upsample2x(b);
    return ToClip(name, full, 0.5f);
}

AudioClipPtr MusicCalmSound() {
    return MusicPiece(sound::MusicCalm, 0, 0.75);
}

// The paid rooms' music, in the order of sound::ThemeMusicCodes: keys and tempi of their own.
template <int I>
AudioClipPtr ThemeMusicSound() {
    constexpr int transpose[] = {-3, 2, 5, 7, -5};
    constexpr double beat[] = {0.8, 0.7, 0.66, 0.6, 0.72};
    return MusicPiece(sound::ThemeMusic(I).c_str(), transpose[I], beat[I]);
}

}  // namespace

// Builds the library on the first call and returns that same object from then on. The language
// runs a function's static initialiser once even if threads arrive together, and the first caller
// waits for the whole of Build.
const SoundLibrary& SoundLibrary::Get() {
    static const SoundLibrary library = [] {
        SoundLibrary lib = Build();
        Log::Info("[Art] {} sounds synthesised in {:.1f} ms", lib.clips().size(), lib.buildMilliseconds());
        return lib;
    }();
    return library;
}

SoundLibrary SoundLibrary::Build() {
    const auto start = std::chrono::steady_clock::now();
    SoundLibrary lib;
    lib.Add(TurnSound(sound::MyTurn, 79, 84, 1.0f, 0.35f));
    lib.Add(TurnSound(sound::OpponentTurn, 76, 72, 0.75f, 0.3f));
    lib.Add(CoinHitCoinSound());
    lib.Add(CoinHitEdgeSound());
    lib.Add(StrikerHitEdgeSound());
    lib.Add(StrikerHitSound());
    lib.Add(FoulSound());
    lib.Add(PotSound());
    lib.Add(QueenCoveredSound());
    lib.Add(WinSound());
    lib.Add(LoseSound());
    lib.Add(StrikerDragLoopSound());
    lib.Add(StrikerMovingSound());
    lib.Add(SearchingLoopSound());
    lib.Add(MatchFoundSound());
    lib.Add(CoinFallSound());
    lib.Add(CoinTickSound());
    lib.Add(TimerTickSound());
    lib.Add(TimerWarningSound());
    lib.Add(ButtonClickSound());
    // The queued name must equal the one the function gives its clip. Find erases the entry and
    // stores the clip under the clip's own name, so after a mismatch the next lookup would fail.
    lib.AddDeferred(sound::MusicCalm, MusicCalmSound);
    lib.AddDeferred(sound::ThemeMusic(0), ThemeMusicSound<0>);
    lib.AddDeferred(sound::ThemeMusic(1), ThemeMusicSound<1>);
    lib.AddDeferred(sound::ThemeMusic(2), ThemeMusicSound<2>);
    lib.AddDeferred(sound::ThemeMusic(3), ThemeMusicSound<3>);
    lib.AddDeferred(sound::ThemeMusic(4), ThemeMusicSound<4>);
    lib._buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return lib;
}

// A new name gets the current size as its index, the place push_back then fills. A known name has
// its clip replaced in the same slot, so no other index moves. The clip must not be null.
void SoundLibrary::Add(AudioClipPtr clip) const {
    auto [it, inserted] = _index.emplace(clip->name, _clips.size());
    if (inserted)
        _clips.push_back(std::move(clip));
    else
        _clips[it->second] = std::move(clip);
}

void SoundLibrary::AddDeferred(std::string name, AudioClipPtr (*make)()) {
    _deferred.push_back({std::move(name), make});
}

// Looks among the finished clips first, then renders a queued one while the caller waits and moves
// it over, so a second request is a plain lookup. An unknown name gives a null pointer.
AudioClipPtr SoundLibrary::Find(std::string_view name) const {
    if (auto it = _index.find(std::string(name)); it != _index.end()) return _clips[it->second];
    for (auto d = _deferred.begin(); d != _deferred.end(); ++d) {
        if (d->name != name) continue;
        const auto start = std::chrono::steady_clock::now();
        AudioClipPtr clip = d->make();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        _deferredMs += ms;
        Log::Info("[Art] {} synthesised in {:.1f} ms", clip->name, ms);
        _deferred.erase(d);
        Add(clip);
        return clip;
    }
    return nullptr;
}

// Each Find removes the front entry, which ends the loop as long as no queued name is already in
// _index, where Find would answer without touching the queue. The name is passed as a copy because
// the entry that owns it is erased meanwhile.
void SoundLibrary::BuildDeferred() const {
    while (!_deferred.empty()) Find(std::string(_deferred.front().name));
}

// Finished clips come first, then queued ones, which are listed without being rendered. A piece
// can change place in the list once Find has made it.
std::vector<std::string> SoundLibrary::Names() const {
    std::vector<std::string> names;
    for (auto& c : _clips) names.push_back(c->name);
    for (auto& d : _deferred) names.push_back(d.name);
    return names;
}

}  // namespace carrom
