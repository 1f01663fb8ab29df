# A room is a folder whose sources make one static library. Sources are globbed so that adding a
# file needs no edit here; CONFIGURE_DEPENDS re-globs on every build.
# Further arguments are the libraries the room builds on.
# With ORV_SHARED_ROOMS (the test build) each room is a shared library: the test binaries then hold
# only their own tests and link in seconds, instead of each carrying a copy of the whole program.
function(orv_room name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/app/main\\.cpp$") # the program's entry point is not the library's
  if(sources)
    if(ORV_SHARED_ROOMS)
      add_library(${name} SHARED ${sources})
    else()
      add_library(${name} STATIC ${sources})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# One GoogleTest binary per test folder: every *.cpp below `dir` goes into it.
function(orv_test_binary name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  orv_test_sources(${name} "${sources}" ${ARGN})
endfunction()

# A GoogleTest binary of the given sources, with the tests' own main (tests/support/TestMain.cpp).
function(orv_test_sources name sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} test_main test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                                  ENVIRONMENT_MODIFICATION "ORV_BUILD_DIR=set:${CMAKE_BINARY_DIR}")
endfunction()
