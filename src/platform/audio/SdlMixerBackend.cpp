/*
 * Plays clips through SDL_mixer, with one voice per mixer channel. Play takes the clip's converted
 * form from a cache, finds an idle channel, and records the voice in _owner and the clip in
 * _clipOn, two lists indexed by channel. Later calls find the channel by searching _owner, so an
 * id whose channel has passed to a newer voice no longer matches. Update clears finished channels
 * before it looks for conversions to free.
 */
#include "platform/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"

namespace carrom {

namespace {
constexpr int kInitialChannels = 24;
constexpr int kMaxChannels = 96;
}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = Mix_GetError();
        // SDL counts initializations per subsystem, so this gives back the one taken above.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend());
    int channels = 0;
    // The opened device can differ from the request, so clips are converted to what it reports.
    Mix_QuerySpec(&b->_rate, &b->_format, &channels);
    b->_channels = channels;
    int n = Mix_AllocateChannels(kInitialChannels);
    b->_owner.assign(n, 0);
    b->_clipOn.assign(n, nullptr);
    return b;
}

SdlMixerBackend::~SdlMixerBackend() {
    // Playback has to stop before the chunks are freed, since a playing channel reads from its
    // chunk.
    Mix_HaltChannel(-1);
    for (auto& [_, c] : _chunks) Mix_FreeChunk(c.chunk);
    _chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerBackend::ChunkFor(const AudioClipPtr& clip) {
    // The key is the clip's address. Each entry also holds a reference to its clip, so that
    // address cannot be reused by another clip while it is cached.
    if (auto it = _chunks.find(clip.get()); it != _chunks.end()) return it->second.chunk;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sampleRate, _format,
                          static_cast<Uint8>(_channels), _rate) < 0) {
        Log::Warning("[Audio] cannot convert clip {}: {}", clip->name, SDL_GetError());
        return nullptr;
    }
    const int srcBytes = static_cast<int>(clip->samples.size() * sizeof(std::int16_t));
    Converted c;
    c.clip = clip;
    // SDL converts in place, so the buffer must hold the largest intermediate size: with a
    // len_mult of 4, 1000 source bytes need 4000.
    c.bytes.resize(static_cast<std::size_t>(srcBytes) * std::max(1, cvt.len_mult));
    std::memcpy(c.bytes.data(), clip->samples.data(), srcBytes);
    cvt.len = srcBytes;
    cvt.buf = c.bytes.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Warning("[Audio] cannot convert clip {}: {}", clip->name, SDL_GetError());
        return nullptr;
    }
    c.bytes.resize(cvt.needed ? cvt.len_cvt : srcBytes);
    // The chunk points at these bytes without copying them, so they must stay alive and in place
    // until it is freed. The resize comes first because it settles the final size.
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
    if (!c.chunk) {
        Log::Warning("[Audio] cannot load clip {}: {}", clip->name, Mix_GetError());
        return nullptr;
    }
    Mix_Chunk* chunk = c.chunk;
    _chunks.emplace(clip.get(), std::move(c));
    return chunk;
}

int SdlMixerBackend::FreeChannel() {
    const int n = static_cast<int>(_owner.size());
    for (int ch = 0; ch < n; ++ch)
        if (!Mix_Playing(ch)) return ch;
    if (n >= kMaxChannels) return -1;
    // Doubling takes the channels from 24 to 48 to 96, the cap. Channels already playing carry on,
    // and index n is the first new one, so it is idle.
    const int grown = Mix_AllocateChannels(std::min(kMaxChannels, n * 2));
    _owner.resize(grown, 0);
    _clipOn.resize(grown, nullptr);
    return grown > n ? n : -1;
}

VoiceId SdlMixerBackend::Play(const AudioClipPtr& clip, float volume, bool loop, PlayKind kind) {
    if (!clip || !clip->valid()) return 0;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return 0;
    const int ch = FreeChannel();
    if (ch < 0) return 0;  // every channel busy: drop this sound rather than cut another
    // Volume first, so the first samples already play at the right level.
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return 0;
    _owner[ch] = ++_next;
    _clipOn[ch] = clip.get();
    return _next;
}

int SdlMixerBackend::ChannelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    auto it = std::find(_owner.begin(), _owner.end(), voice);
    return it == _owner.end() ? -1 : static_cast<int>(it - _owner.begin());
}

void SdlMixerBackend::SetVolume(VoiceId voice, float volume) {
    const int ch = ChannelOf(voice);
    if (ch >= 0)
        Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlMixerBackend::Stop(VoiceId voice) {
    const int ch = ChannelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    _owner[ch] = 0;
    _clipOn[ch] = nullptr;
}

bool SdlMixerBackend::IsPlaying(VoiceId voice) const {
    const int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch);
}

void SdlMixerBackend::Update(double) {
    // Forget channels that finished, then free conversions nobody else holds.
    for (std::size_t ch = 0; ch < _owner.size(); ++ch) {
        if (_owner[ch] && !Mix_Playing(static_cast<int>(ch))) {
            _owner[ch] = 0;
            _clipOn[ch] = nullptr;
        }
    }
    for (auto it = _chunks.begin(); it != _chunks.end();) {
        const bool inUse = std::find(_clipOn.begin(), _clipOn.end(), it->first) != _clipOn.end();
        // A count of 1 means the cache holds the last reference to the clip. While a source or
        // library still has it, the conversion is kept so that the next Play need not repeat it.
        if (!inUse && it->second.clip.use_count() == 1) {
            Mix_FreeChunk(it->second.chunk);
            it = _chunks.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace carrom
