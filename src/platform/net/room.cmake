# The room client. carrom_room_codec: state decoding, MessagePack and frames (no I/O);
# carrom_room: the Colyseus protocol over the Beast WebSocket, on top of it.
add_library(carrom_room_codec STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SchemaWire.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SchemaDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SchemaJson.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SchemaReflection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MsgPack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomFrame.cpp)
target_include_directories(carrom_room_codec PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_room_codec PUBLIC fmt::fmt nlohmann_json::nlohmann_json msgpackc-cxx)

add_library(carrom_room STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WebSocket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomClient.cpp)
target_link_libraries(carrom_room PUBLIC carrom_room_codec carrom_core
                      PRIVATE Boost::boost OpenSSL::SSL OpenSSL::Crypto Threads::Threads)

if(CARROM_BUILD_FUZZ)
  # Coverage for the fuzz targets reaches into the decoders themselves.
  target_compile_options(carrom_room_codec PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
