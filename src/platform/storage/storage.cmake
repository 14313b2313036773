# Settings (atomic 0600 JSON file) and SecureStore (libsecret, else a 0600 file), under XDG paths.
add_library(carrom_storage STATIC StoragePaths.cpp AtomicFile.cpp Settings.cpp SecureStore.cpp)
target_include_directories(carrom_storage PUBLIC ${CARROM_SOURCE_ROOT}/src)
# libsecret is opened when the Secret Service is first asked for (dlopen): only its headers here.
target_include_directories(carrom_storage PRIVATE ${SECRET_INCLUDE_DIRS})
target_compile_options(carrom_storage PRIVATE ${SECRET_CFLAGS_OTHER})
target_link_libraries(carrom_storage PUBLIC carrom_core nlohmann_json::nlohmann_json PRIVATE ${CMAKE_DL_LIBS})
