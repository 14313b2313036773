/*
 * Sounds are built by adding tones and noise burst into a float buffer, so layers may overlap and
 * no level is final until the end. Filtering, reverb and the loop crossfade then rewrite that
 * buffer in place, while upsampling returns a new one at twice the rate. ToClip comes last,
 * because it scales by the loudest sample and rounds to 16 bits. The buffer's loop flag decides at
 * most stages whether the end runs on into the start or stops. The tones share one sine table,
 * filled on first use and only read afterwards.
 */
#include "art/Synth.h"

#include <algorithm>
#include <array>

namespace carrom::art::synth {

namespace {
// Must stay 2^12, because SinPhase takes its index from the top 12 bits of the phase. The table
// holds one extra entry so that interpolating from the last index can read i + 1.
constexpr int kTable = 4096;
const std::array<float, kTable + 1>& Table() {
    static const std::array<float, kTable + 1> t = [] {
        std::array<float, kTable + 1> a{};
        for (int i = 0; i <= kTable; ++i) a[i] = static_cast<float>(std::sin(kTwoPi * i / kTable));
        return a;
    }();
    return t;
}
}  // namespace

float Sin(double cycles) {
    long long whole = static_cast<long long>(cycles);
    // The cast truncates towards zero, so negative phases need one more step down: -0.25 gives
    // whole = -1 and a fraction of 0.75.
    whole -= cycles < static_cast<double>(whole);
    const double f = cycles - static_cast<double>(whole);
    const double x = f * kTable;
    const int i = static_cast<int>(x);
    const float t = static_cast<float>(x - i);
    const auto& tab = Table();
    return tab[i] + (tab[i + 1] - tab[i]) * t;
}

namespace {
// Sine of a 32-bit phase (a full turn is 2^32), from the table.
inline float SinPhase(std::uint32_t phase) {
    const auto& tab = Table();
    // The top 12 bits pick the entry and the low 20 bits are the fraction towards the next. A
    // quarter turn, 0x40000000, gives entry 1024 with fraction 0.
    const std::uint32_t i = phase >> 20;
    const float t = static_cast<float>(phase & 0xFFFFFu) * (1.0f / 1048576.0f);
    return tab[i] + (tab[i + 1] - tab[i]) * t;
}
// Turns cycles per sample into a phase step; unsigned overflow then wraps the phase at a full turn
// without any test.
constexpr double kTurn = 4294967296.0;
}  // namespace

void AddTone(Buffer& b, const Note& n, const std::vector<Partial>& partials) {
    const double rate = b.rate;
    const std::size_t size = b.size();
    const std::size_t first = static_cast<std::size_t>(n.start * rate);
    std::size_t count = static_cast<std::size_t>(n.length * rate);
    // A one-shot is cut at the buffer's end, and a note starting beyond it renders nothing. A loop
    // keeps the full count, since its tail wraps round.
    if (!b.loop) count = first < size ? std::min(count, size - first) : 0;
    const std::size_t attackN = std::min(count, static_cast<std::size_t>(n.attack * rate));
    const std::size_t releaseN = static_cast<std::size_t>(n.release * rate);
    // First sample of the fade-out: 1 s with a 0.25 s release at 44.1 kHz gives 44100 - 11025 =
    // 33075. A release as long as the note or longer is ignored.
    const std::size_t holdN = n.release > 0 && releaseN < count ? count - releaseN : count;
    const float invAttack = attackN ? 1.0f / attackN : 0.0f, invRelease = releaseN ? 1.0f / releaseN : 0.0f;
    // Pitch moves (glide, vibrato) are applied once per block of samples: far below hearing.
    constexpr std::size_t kBlock = 32;
    const bool modulated = (n.glideTo > 0 && n.glideTo != n.freq) || n.vibratoDepth > 0;
    // Per-sample frequency ratio, the count-th root of the whole glide, so the pitch moves by
    // equal musical intervals in equal times.
    const double glide =
        n.glideTo > 0 ? std::pow(n.glideTo / n.freq, 1.0 / std::max<std::size_t>(count, 1)) : 1.0;
    const double blockGlide = std::pow(glide, static_cast<double>(kBlock));
    float* out = b.s.data();
    for (const Partial& p : partials) {
        // Tested at the higher end of the glide. At 44.1 kHz the limit is 19845 Hz, at half that
        // rate 9922.5 Hz.
        if (n.freq * p.ratio * std::max(1.0, n.glideTo / n.freq) > 0.45 * rate) continue;  // would alias
        // Per-sample gain that falls to 1/e after `decay` seconds; a decay of zero or less holds
        // the partial steady.
        const float k = p.decay > 0 ? std::exp(static_cast<float>(-1.0 / (p.decay * rate))) : 1.0f;
        // Past -60 dB the partial is inaudible: stop there.
        std::size_t end = count;
        // Solves k^n = 0.001 for n. A decay of 0.5 s ends after about 3.45 s, or at the note's end
        // if that is sooner.
        if (k < 1) end = std::min(end, static_cast<std::size_t>(std::log(1e-3f) / std::log(k)) + 1);
        std::uint32_t phase = 0;
        // Kept as a double so that small glide steps are not lost to rounding; 440 Hz at 44.1 kHz
        // is about 42.85 million per sample.
        double inc = n.freq * p.ratio / rate * kTurn;
        double vibPhase = 0;
        const double vibStep = n.vibratoHz * kBlock / rate;
        float env = n.amp * p.amp;
        std::size_t j = first % size;
        for (std::size_t i0 = 0; i0 < end; i0 += kBlock) {
            std::uint32_t step = static_cast<std::uint32_t>(inc);
            if (modulated) {
                // Vibrato bends only this block's step, not inc, so it swings around the gliding
                // pitch instead of accumulating.
                step = static_cast<std::uint32_t>(inc * (1.0 + n.vibratoDepth * Sin(vibPhase)));
                vibPhase += vibStep;
                inc *= blockGlide;
            }
            const std::size_t i1 = std::min(end, i0 + kBlock);
            // The + 1 is right because the slow loop fades only from i > holdN: sample holdN
            // itself still has full gain.
            if (i0 >= attackN && i1 <= holdN + 1 && j + (i1 - i0) <= size) {
                // The common case: a block inside the sustain, away from the buffer's end.
                float* o = out + j;
                for (std::size_t i = i0; i < i1; ++i, ++o) {
                    *o += env * SinPhase(phase);
                    phase += step;
                    env *= k;
                }
                j += i1 - i0;
                if (j == size) j = 0;
                continue;
            }
            for (std::size_t i = i0; i < i1; ++i) {
                float a = env;
                // The decay already runs during the attack, so the ramp multiplies a falling
                // envelope.
                if (i < attackN) a *= i * invAttack;
                if (i > holdN) a = i - holdN >= releaseN ? 0.0f : a * (1.0f - (i - holdN) * invRelease);
                out[j] += a * SinPhase(phase);
                if (++j == size) j = 0;
                phase += step;
                env *= k;
            }
        }
    }
}

// The generator and filter start afresh on each call, so the same arguments add the same samples.
// Buffer::Add does the wrapping or dropping at the end.
void AddNoise(Buffer& b, double start, double length, float amp, float centreHz, float q, float decay,
              std::uint64_t seed, float attack) {
    Rng rng(seed);
    Biquad f = Biquad::BandPass(centreHz, q, b.rate);
    const std::size_t first = static_cast<std::size_t>(start * b.rate);
    const std::size_t count = static_cast<std::size_t>(length * b.rate);
    const float k = std::exp(-1.0f / (decay * b.rate));
    float env = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / b.rate;
        // With an attack of 0 the test is never true, which also avoids the division by zero.
        float a = env * (t < attack ? t / attack : 1.0f);
        b.Add(first + i, amp * a * f.Process(rng.Uniform() * 2 - 1));
        env *= k;
    }
}

// All three designs divide by a0 beforehand, as Process has no such term. The results fill b0, b1,
// b2, a1, a2 in that order and leave the state z1, z2 at zero. This one passes a constant signal
// at gain 1.
Biquad Biquad::LowPass(float hz, float q, int rate) {
    const float w = static_cast<float>(kTwoPi) * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
    const float a0 = 1 + al;
    return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - al) / a0};
}

Biquad Biquad::HighPass(float hz, float q, int rate) {
    const float w = static_cast<float>(kTwoPi) * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
    const float a0 = 1 + al;
    return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - al) / a0};
}

Biquad Biquad::BandPass(float hz, float q, int rate) {
    const float w = static_cast<float>(kTwoPi) * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
    const float a0 = 1 + al;
    return {al / a0, 0, -al / a0, -2 * c / a0, (1 - al) / a0};
}

// The filter is taken by value, so its running state never reaches the caller's copy and one
// design can serve several buffers.
void Filter(Buffer& b, Biquad f) {
    if (b.loop) {  // settle the filter on the end first, so the start continues from it
        const std::size_t warm = std::min<std::size_t>(b.size(), b.rate / 10);
        for (std::size_t i = b.size() - warm; i < b.size(); ++i) f.Process(b.s[i]);
    }
    for (float& v : b.s) v = f.Process(v);
}

namespace {

// A feedback comb with a damped loop, and an all-pass diffuser (Freeverb's building blocks).
struct Comb {
    std::vector<float> buf;
    std::size_t i = 0;
    float store = 0;
    float Process(float x, float feedback, float damp) {
        const float y = buf[i];
        // One-pole low-pass inside the feedback path: a higher damp makes treble die away faster
        // than bass, and 0 leaves the echoes undamped.
        store = y + (store - y) * damp;
        buf[i] = x + store * feedback;
        i = i + 1 == buf.size() ? 0 : i + 1;
        return y;
    }
};

struct AllPass {
    std::vector<float> buf;
    std::size_t i = 0;
    float Process(float x) {
        const float y = buf[i];
        buf[i] = x + y * 0.5f;
        i = i + 1 == buf.size() ? 0 : i + 1;
        return y - x;
    }
};

}  // namespace

void Reverb(Buffer& b, float wet, float roomSize, float damping) {
    // Four of Freeverb's combs and two of its all-passes (lengths for 44.1 kHz), mono.
    const double scale = static_cast<double>(b.rate) / kRate;
    auto len = [&](int n) { return std::vector<float>(static_cast<std::size_t>(n * scale), 0.0f); };
    Comb c0{len(1116)}, c1{len(1277)}, c2{len(1356)}, c3{len(1491)};
    AllPass a0{len(556)}, a1{len(341)};
    // The default room of 0.8 gives 0.924. It must stay below 1, or the echoes would grow instead
    // of dying away.
    const float feedback = 0.7f + 0.28f * roomSize;
    auto step = [&](float dry) {
        // Each comb can build up a steady input by 1 / (1 - feedback), about 13 at 0.924, and four
        // are summed, hence the small input gain.
        const float in = dry * 0.045f;
        float out = c0.Process(in, feedback, damping) + c1.Process(in, feedback, damping) +
                    c2.Process(in, feedback, damping) + c3.Process(in, feedback, damping);
        return a1.Process(a0.Process(out));
    };
    // A loop's start hears the reverb of its end: run the last seconds through first.
    if (b.loop) {
        const std::size_t warm = std::min<std::size_t>(b.size(), static_cast<std::size_t>(4.0 * b.rate));
        for (std::size_t i = b.size() - warm; i < b.size(); ++i) step(b.s[i]);
    }
    for (float& v : b.s) v = v * (1 - wet * 0.5f) + step(v) * wet;
}

void CrossfadeLoop(Buffer& b, double seconds) {
    // At most half the buffer, so the head being written and the tail being read never overlap.
    const std::size_t n = std::min(b.size() / 2, static_cast<std::size_t>(seconds * b.rate));
    const std::size_t keep = b.size() - n;
    for (std::size_t i = 0; i < n; ++i) {
        // Equal-power crossfade: noise keeps its loudness through the joint.
        const float t = static_cast<float>(i) / n;
        const float in = std::sin(t * 1.5707963f), out = std::cos(t * 1.5707963f);
        // At i = 0 this is exactly sample `keep`, the one that followed the new last sample, so
        // the repeat carries on without a jump.
        b.s[i] = b.s[i] * in + b.s[keep + i] * out;
    }
    b.s.resize(keep);
}

Buffer Upsample2x(const Buffer& b) {
    // Half-band low-pass (windowed sinc, 24 taps): every other output sample is an input
    // sample, the ones between are interpolated.
    constexpr int kTaps = 12;
    float h[kTaps];
    for (int k = 0; k < kTaps; ++k) {
        const double x = k + 0.5;
        const double window = 0.5 + 0.5 * std::cos(kTwoPi * x / (2 * kTaps + 1));
        // The taps sit at half-sample distances and are symmetric, so one side is stored and each
        // is used twice. Dividing by the doubled sum keeps a constant signal at its level.
        h[k] = static_cast<float>(std::sin(kTwoPi / 2 * x) / (kTwoPi / 2 * x) * window);
    }
    float sum = 0;
    for (float v : h) sum += 2 * v;
    for (float& v : h) v /= sum;
    Buffer out(0, b.loop, b.rate * 2);
    const std::size_t n = b.size();
    out.s.resize(2 * n);
    auto at = [&](std::ptrdiff_t i) -> float {
        // The second modulo brings negative indices into range: -3 with n = 10 reads sample 7.
        if (b.loop) return b.s[static_cast<std::size_t>((i % static_cast<std::ptrdiff_t>(n) + n) % n)];
        return i < 0 || i >= static_cast<std::ptrdiff_t>(n) ? 0.0f : b.s[i];
    };
    for (std::size_t i = 0; i < n; ++i) {
        out.s[2 * i] = b.s[i];
        float v = 0;
        const auto ii = static_cast<std::ptrdiff_t>(i);
        // Here i - 11 to i + 12 all lie inside the buffer, so the bounds handling of `at` can be
        // skipped.
        if (ii >= kTaps && ii + kTaps < static_cast<std::ptrdiff_t>(n)) {
            for (int k = 0; k < kTaps; ++k) v += h[k] * (b.s[i - k] + b.s[i + 1 + k]);
        } else {
            for (int k = 0; k < kTaps; ++k) v += h[k] * (at(ii - k) + at(ii + 1 + k));
        }
        out.s[2 * i + 1] = v;
    }
    return out;
}

AudioClipPtr ToClip(const char* name, Buffer& b, float peak) {
    float maxAbs = 0;
    for (float v : b.s) maxAbs = std::max(maxAbs, v < 0 ? -v : v);
    // A silent or empty buffer gets gain 0 instead of a division by zero.
    const float gain = maxAbs > 0 ? peak / maxAbs : 0.0f;
    if (!b.loop) {
        // No click at either end.
        const std::size_t fade = std::min<std::size_t>(b.size() / 4, b.rate / 200);
        for (std::size_t i = 0; i < fade; ++i) {
            const float t = static_cast<float>(i) / fade;
            // Counts back from the last sample, which becomes exactly 0. The fade lasts 5 ms, or a
            // quarter of a very short clip, and changes the caller's buffer.
            b.s[b.size() - 1 - i] *= t;
        }
    }
    std::vector<std::int16_t> pcm(b.size());
    const float k = gain * 32767.0f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        float v = b.s[i] * k;
        // Keeps the value within 16 bits before the cast, should `peak` exceed 1.
        v = v > 32767.0f ? 32767.0f : (v < -32767.0f ? -32767.0f : v);
        pcm[i] = static_cast<std::int16_t>(std::lrint(v));
    }
    return MakeAudioClip(name, b.rate, 1, std::move(pcm));
}

}  // namespace carrom::art::synth
