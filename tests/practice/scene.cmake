carrom_test(PracticeMatchTest LABEL practice
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PracticeMatchTest.cpp
  LIBS carrom_practice carrom_presentation carrom_test_support)

# The program plays a whole match against the bot at each level by itself, headless, prints its
# one result line and exits cleanly.
foreach(level Easy Medium Hard Expert Master)
  add_test(NAME practice_autoplay_${level}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/autoplay_check.sh $<TARGET_FILE:carrom> ${level})
  set_tests_properties(practice_autoplay_${level} PROPERTIES
    LABELS e2e TIMEOUT 300
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen;CARROM_STORAGE_ROOT=${CMAKE_CURRENT_BINARY_DIR}/autoplay-${level}")
endforeach()
# The weak scripted player the Easy bot is measured against plays a whole match too.
add_test(NAME practice_autoplay_weak_player
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/autoplay_check.sh $<TARGET_FILE:carrom> Easy --autoplayer Weak)
set_tests_properties(practice_autoplay_weak_player PROPERTIES
  LABELS e2e TIMEOUT 300
  ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen;CARROM_STORAGE_ROOT=${CMAKE_CURRENT_BINARY_DIR}/autoplay-weak")
