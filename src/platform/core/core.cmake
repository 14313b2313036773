add_library(carrom_core STATIC
  Log.cpp Scheduler.cpp Object.cpp Transform.cpp Component.cpp GameObject.cpp Scene.cpp SceneManager.cpp Engine.cpp)
target_include_directories(carrom_core PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_core PUBLIC fmt::fmt)
