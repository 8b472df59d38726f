# Helpers that turn the folder layout into targets.
set(ZUL_SUBSYSTEM_LIBS "")

function(zul_subsystem name)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${name}/*.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_library(zul_${name} STATIC ${_srcs})
  target_include_directories(zul_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  set(ZUL_SUBSYSTEM_LIBS ${ZUL_SUBSYSTEM_LIBS} zul_${name} PARENT_SCOPE)
endfunction()

# zul_game: every subsystem library, linked as one rescanned group.
function(zul_game_library)
  add_library(zul_game INTERFACE)
  string(JOIN "," _group ${ZUL_SUBSYSTEM_LIBS})
  target_link_libraries(zul_game INTERFACE "$<LINK_GROUP:RESCAN,${_group}>")
  target_include_directories(zul_game INTERFACE "${PROJECT_SOURCE_DIR}/src")
endfunction()

# GCC 12's optimiser warns inside libstdc++'s own string and vector code for
# plain concatenation and insertion (`"c" + std::to_string(i)`,
# `out.insert(out.end(), ...)`; GCC bugs 105329, 105651 and 107852). The test
# programs and benchmarks, which use those freely, leave these warnings to
# the sanitizer build: it catches the real overlaps and overruns when the
# tests run. The game and its tools keep every warning.
function(zul_quiet_library_false_alarms target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow
                                             -Wno-stringop-overread)
  endif()
endfunction()

# One test program per folder under tests/, each linked with the whole game
# and the sample-data writers (tests build their fixtures with them).
function(zul_test_programs)
  # What the tests share beyond headers: the PNG reader (libpng).
  file(GLOB _support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.cpp")
  add_library(zul_test_support STATIC ${_support})
  target_include_directories(zul_test_support PUBLIC "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(zul_test_support PRIVATE PNG::PNG)
  file(GLOB _dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/*")
  foreach(_dir ${_dirs})
    get_filename_component(_name "${_dir}" NAME)
    if(NOT IS_DIRECTORY "${_dir}" OR _name STREQUAL "support")
      continue()
    endif()
    if(_name STREQUAL "fuzz")
      continue()  # tests/fuzz builds its own programs
    endif()
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${_dir}/*.cpp")
    if(NOT _srcs)
      continue()
    endif()
    add_executable(test_${_name} ${_srcs})
    target_link_libraries(test_${_name} PRIVATE zul_game mkdata_writers zul_test_support GTest::gtest GTest::gtest_main)
    target_include_directories(test_${_name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tools")
    zul_quiet_library_false_alarms(test_${_name})
    target_compile_definitions(test_${_name} PRIVATE
      ZUL_BUILD_DIR="${PROJECT_BINARY_DIR}"
      ZUL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(_name STREQUAL "e2e")
      add_dependencies(test_${_name} swgame d3dgame mkdata)
    endif()
    # Each test carries its folder's name as a label (`ctest -L e2e`).
    gtest_discover_tests(test_${_name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "ZUL_HOST=headless" LABELS "${_name}")
  endforeach()
endfunction()
