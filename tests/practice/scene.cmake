carrom_test(PracticeMatchTest LABEL practice
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PracticeMatchTest.cpp
  LIBS carrom_practice carrom_test_support)

# The program plays a whole match against the bot at each level by itself, headless.
foreach(level Easy Medium Hard Expert)
  add_test(NAME practice_autoplay_${level}
    COMMAND $<TARGET_FILE:carrom> --headless --virtual-time --practice ${level} --autoplay --matches 1)
  set_tests_properties(practice_autoplay_${level} PROPERTIES
    LABELS e2e TIMEOUT 300
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen;CARROM_STORAGE_ROOT=${CMAKE_CURRENT_BINARY_DIR}/autoplay-${level}"
    PASS_REGULAR_EXPRESSION "match 1: winner=(white|black) shots=[1-9][0-9]* simulated=[0-9]+\\.[0-9]s")
endforeach()
