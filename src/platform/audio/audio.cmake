# Audio: clips, sources, our mixer on SDL's audio device, and the recording null backend.
add_library(carrom_audio STATIC AudioClip.cpp NullAudioBackend.cpp AudioSource.cpp AudioMixer.cpp SdlAudioBackend.cpp AudioModule.cpp)
target_include_directories(carrom_audio PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_audio PUBLIC carrom_core carrom_app PRIVATE SDL2::SDL2)
