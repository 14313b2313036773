#pragma once
// Small synthesiser for the game's sounds: a float mono buffer with tones, bells, noise,
// filters and a reverb, all deterministic. Loops render circularly (what spills past the end
// wraps to the start), so they repeat without a seam.
#include <cmath>
#include <cstdint>
#include <vector>

#include "art/Noise.h"
#include "platform/audio/AudioClip.h"

namespace carrom::art::synth {

inline constexpr int kRate = 44100;
inline constexpr double kTwoPi = 6.283185307179586;

// Sine of a phase given in cycles, from a table.
float Sin(double cycles);

struct Buffer {
    // `rate` may be kRate / 2 for soft material (music), made whole again by Upsample2x.
    explicit Buffer(double seconds, bool loop = false, int rate = kRate)
        : s(static_cast<std::size_t>(seconds * rate + 0.5), 0.0f), loop(loop), rate(rate) {}
    std::size_t size() const { return s.size(); }
    double seconds() const { return static_cast<double>(s.size()) / rate; }
    // Adds v at sample i (wrapping for loops, dropped past the end otherwise).
    void Add(std::size_t i, float v) {
        if (i < s.size())
            s[i] += v;
        else if (loop)
            s[i % s.size()] += v;
    }
    std::vector<float> s;
    bool loop;
    int rate;
};

// Doubles the sample rate with a half-band interpolation filter (content must lie well below
// the old Nyquist frequency; AddTone drops partials above it).
Buffer Upsample2x(const Buffer& b);

// A note's partials: frequency ratio, relative amplitude and decay time constant (seconds).
struct Partial {
    float ratio, amp, decay;
};

struct Note {
    double start = 0;   // seconds
    double length = 1;  // seconds rendered (the tail beyond the envelope is silent)
    double freq = 440;  // Hz
    float amp = 1;
    float attack = 0.002f;                  // seconds
    float release = 0.0f;                   // when > 0: held until length - release, then fades out
    float vibratoHz = 0, vibratoDepth = 0;  // depth as a frequency ratio (0.004 = 7 cents)
    double glideTo = 0;                     // Hz at the end of the note (0 = no glide)
};

// Additive tone: each partial decays exponentially from the attack on.
void AddTone(Buffer& b, const Note& n, const std::vector<Partial>& partials);
// A burst of noise through a band-pass filter, decaying with `decay` seconds.
void AddNoise(Buffer& b, double start, double length, float amp, float centreHz, float q, float decay,
              std::uint64_t seed, float attack = 0.0005f);

// Biquad filters (RBJ cookbook).
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    static Biquad LowPass(float hz, float q = 0.707f, int rate = kRate);
    static Biquad HighPass(float hz, float q = 0.707f, int rate = kRate);
    static Biquad BandPass(float hz, float q, int rate = kRate);
    float Process(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};
void Filter(Buffer& b, Biquad f);

// Room reverb mixed in at `wet`; loops are processed twice so their tail wraps around.
void Reverb(Buffer& b, float wet, float roomSize = 0.8f, float damping = 0.3f);

// Crossfades the last `seconds` of the buffer into its start and drops them: a seamless loop
// from material that was not rendered circularly.
void CrossfadeLoop(Buffer& b, double seconds);

// Normalises to `peak` (0..1), fades the edges of one-shots, and makes a 16-bit clip.
AudioClipPtr ToClip(const char* name, Buffer& b, float peak);

}  // namespace carrom::art::synth
