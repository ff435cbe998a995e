# Helpers that give every engine module, test and benchmark the same settings.

# Warnings for our own code only.
function(orvekin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(ORVEKIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O3 reports an overlap inside libstdc++ for "literal" + std::string (GCC bug 105329).
  # It never found a real fault here, and it broke the warnings-as-errors Release build on each new
  # test that built a message that way, in code the Debug build had already accepted.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# orvekin_module(<name> SOURCES ... DEPS ...): a static library engine_<name>,
# includes rooted at the repository so headers read "engine/core/Scene.h".
function(orvekin_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(engine_${name} STATIC ${M_SOURCES})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(engine_${name} PUBLIC ${M_DEPS})
  orvekin_warnings(engine_${name})
endfunction()

# orvekin_test(<name> LABEL <label> SOURCES ... DEPS ...): one GoogleTest program,
# registered with CTest under a module label. Tests run from the build folder and
# find the resource folder through ORVEKIN_SOURCE_DIR.
function(orvekin_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ORVEKIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  orvekin_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES LABELS ${T_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()

# orvekin_bench(<name> SOURCES ... DEPS ...): one Google Benchmark program.
function(orvekin_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE ORVEKIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  orvekin_warnings(${name})
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order,
# so modules, test folders and benchmark folders join the build by existing.
function(orvekin_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
