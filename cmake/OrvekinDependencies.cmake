# Finds the system libraries the engine builds on (installed by scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
find_package(PNG REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)

# Recast/Detour ship neither CMake nor pkg-config files: find the four libraries
# and the recastnavigation/ include folder by hand.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourTileCache DetourCrowd)
  find_library(RECAST_${lib}_LIBRARY NAMES ${lib} REQUIRED)
endforeach()
add_library(recast_navigation INTERFACE)
target_include_directories(recast_navigation SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recast_navigation INTERFACE
  ${RECAST_DetourCrowd_LIBRARY} ${RECAST_DetourTileCache_LIBRARY}
  ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY})

# stb ships headers and a pkg-config file; the implementations are compiled once in engine/.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(stb_headers INTERFACE)
target_include_directories(stb_headers SYSTEM INTERFACE ${STB_INCLUDE_DIR})

if(ORVEKIN_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ORVEKIN_BENCH)
  find_package(benchmark REQUIRED)
endif()
