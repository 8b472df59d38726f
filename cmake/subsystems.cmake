# Helpers that turn the folder layout into targets.
set(ZUL_SUBSYSTEM_LIBS "")

function(zul_subsystem name)
  file(GLOB _srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${name}/*.cpp")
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

# One test program per folder under tests/, each linked with the whole game
# and the sample-data writers (tests build their fixtures with them).
function(zul_test_programs)
  file(GLOB _dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/*")
  foreach(_dir ${_dirs})
    if(NOT IS_DIRECTORY "${_dir}")
      continue()
    endif()
    get_filename_component(_name "${_dir}" NAME)
    if(_name STREQUAL "fuzz")
      continue()  # tests/fuzz builds its own programs
    endif()
    file(GLOB _srcs CONFIGURE_DEPENDS "${_dir}/*.cpp")
    if(NOT _srcs)
      continue()
    endif()
    add_executable(test_${_name} ${_srcs})
    target_link_libraries(test_${_name} PRIVATE zul_game mkdata_writers GTest::gtest GTest::gtest_main)
    target_include_directories(test_${_name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tools")
    target_compile_definitions(test_${_name} PRIVATE
      ZUL_BUILD_DIR="${PROJECT_BINARY_DIR}"
      ZUL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(_name STREQUAL "e2e")
      add_dependencies(test_${_name} swgame d3dgame mkdata)
    endif()
    gtest_discover_tests(test_${_name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "ZUL_HOST=headless")
  endforeach()
endfunction()
