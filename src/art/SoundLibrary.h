#pragma once
// SoundLibrary: every sound of the game, synthesised once at start-up into clips
// (44.1 kHz, mono, 16-bit). Look clips up by the names below.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace carrom {

namespace sound {
// Board play (the game's named sounds and loops).
inline constexpr const char* MyTurn = "my_turn";
inline constexpr const char* OpponentTurn = "opponent_turn";
inline constexpr const char* CoinHitCoin = "coin_hit_coin";
inline constexpr const char* CoinHitEdge = "coin_hit_edge";  // cushion bounce of a coin
inline constexpr const char* StrikerHitEdge = "striker_hit_edge";
inline constexpr const char* StrikerHit = "striker_hit";  // the striker striking a coin
inline constexpr const char* Foul = "foul";
inline constexpr const char* Pot = "pot";  // a piece dropping into a pocket
inline constexpr const char* QueenCovered = "queen_covered";
inline constexpr const char* Win = "win";
inline constexpr const char* Lose = "lose";
inline constexpr const char* StrikerDragLoop = "striker_drag_loop";  // seamless loop
inline constexpr const char* StrikerMoving = "striker_moving";       // about 5 s, once per launch
// Matchmaking and game over.
inline constexpr const char* SearchingLoop = "searching_loop";  // seamless loop
inline constexpr const char* MatchFound = "match_found";
inline constexpr const char* CoinFall = "coin_fall";  // start of a reward count-up
inline constexpr const char* CoinTick = "coin_tick";  // one step of a count-up
// Turn clock.
inline constexpr const char* TimerTick = "timer_tick";
inline constexpr const char* TimerWarning = "timer_warning";  // the last 10 s of a turn, played once
// UI and music.
inline constexpr const char* ButtonClick = "button_click";
inline constexpr const char* MusicCalm = "music_calm";  // seamless loop, 24 s
// The paid rooms' variations of it, by room code.
inline constexpr const char* ThemeMusicCodes[] = {"BRONZE", "SILVER", "GOLD", "POINTS", "GEMS"};
inline std::string ThemeMusic(int i) {
    return std::string("music_") + ThemeMusicCodes[i];
}
}  // namespace sound

// The effects are synthesised when the library is built; the music loop, which takes longer
// than all of them together, on first request (or by BuildDeferred, e.g. behind a loading
// screen), so start-up stays fast.
class SoundLibrary {
public:
    // The process-wide library, built on first use.
    static const SoundLibrary& Get();
    // Builds a new library (the same samples every time).
    static SoundLibrary Build();

    // The clip, synthesising it first if it was deferred; nullptr for an unknown name.
    AudioClipPtr Find(std::string_view name) const;
    // Synthesises every deferred clip now.
    void BuildDeferred() const;
    // The clips made so far, in build order.
    const std::vector<AudioClipPtr>& clips() const { return _clips; }
    // Every name, deferred ones included.
    std::vector<std::string> Names() const;
    double buildMilliseconds() const { return _buildMs; }
    double deferredMilliseconds() const { return _deferredMs; }

    void Add(AudioClipPtr clip) const;
    void AddDeferred(std::string name, AudioClipPtr (*make)());

private:
    struct Deferred {
        std::string name;
        AudioClipPtr (*make)();
    };
    mutable std::vector<AudioClipPtr> _clips;
    mutable std::unordered_map<std::string, std::size_t> _index;
    mutable std::vector<Deferred> _deferred;
    double _buildMs = 0;
    mutable double _deferredMs = 0;
};

}  // namespace carrom
