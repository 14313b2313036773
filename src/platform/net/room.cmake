# The room client: Colyseus protocol, schema state decoding, MessagePack, WebSocket (Beast).
add_library(carrom_room STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SchemaWire.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SchemaDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SchemaJson.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SchemaReflection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MsgPack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WebSocket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomClient.cpp)
target_include_directories(carrom_room PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_room PUBLIC carrom_core nlohmann_json::nlohmann_json msgpackc-cxx
                      PRIVATE Boost::boost OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
if(CARROM_BUILD_FUZZ)
  # Coverage for the fuzz targets reaches into the decoders themselves.
  target_compile_options(carrom_room PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
