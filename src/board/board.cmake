# Board play: pockets, physics watch, striker, camera, audio, and the shared board layout.
add_library(carrom_board STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AimLineDots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AimVisuals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoardFriction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoardLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoardScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoardSliderFit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoardTurnState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CollisionSoundManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameAudio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpponentStrikerView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhysicsManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PieceDecal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlacementRing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PocketAnimator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PocketFall.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueenHighlight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundSettingsToggles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StrikerAim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StrikerController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StrikerPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StrikerStaging.cpp)
target_include_directories(carrom_board PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_board PUBLIC
  carrom_board_vocab carrom_core carrom_physics carrom_render carrom_ui carrom_audio
  carrom_art carrom_storage)
