# HTTP client on the libcurl multi interface, JSON record helpers, URL encoding.
add_library(carrom_net STATIC HttpClient.cpp Json.cpp Url.cpp)
target_include_directories(carrom_net PUBLIC ${CARROM_SOURCE_ROOT}/src)
# libcurl is opened on the first request (dlopen), so only its header is used here.
target_include_directories(carrom_net PRIVATE ${CURL_INCLUDE_DIRS})
target_link_libraries(carrom_net PUBLIC carrom_core carrom_media nlohmann_json::nlohmann_json PRIVATE ${CMAKE_DL_LIBS})
