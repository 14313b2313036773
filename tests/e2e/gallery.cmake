# Starts the built program headless and drives its widget gallery through the automation socket.
carrom_test(GalleryE2ETest LABEL e2e SOURCES GalleryE2ETest.cpp
            LIBS carrom_test_refserver nlohmann_json::nlohmann_json carrom_media)
target_compile_definitions(GalleryE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(GalleryE2ETest carrom)
