# Audio: clips, sources, the SDL_mixer backend and the recording null backend.
add_library(carrom_audio STATIC AudioClip.cpp NullAudioBackend.cpp AudioSource.cpp SdlMixerBackend.cpp AudioModule.cpp)
target_include_directories(carrom_audio PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_audio PUBLIC carrom_core carrom_app PRIVATE SDL2::SDL2 SDL2_mixer::SDL2_mixer)
