# Image decode/scale/JPEG encode on stb (compiled in DecodedImage.cpp), SHA-256 on OpenSSL libcrypto.
add_library(carrom_media STATIC DecodedImage.cpp Sha256.cpp)
target_include_directories(carrom_media PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_include_directories(carrom_media SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(carrom_media PUBLIC carrom_core PRIVATE OpenSSL::Crypto)
