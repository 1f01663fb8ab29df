# A room is a folder whose sources make one static library. Sources are globbed so that adding a
# file needs no edit here; CONFIGURE_DEPENDS re-globs on every build.
# Further arguments are the libraries the room builds on.
# With ORV_SHARED_ROOMS (the test build) each room is a shared library: the test binaries then hold
# only their own tests and link in seconds, instead of each carrying a copy of the whole program.
function(orv_room name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/app/main\\.cpp$") # the program's entry point is not the library's
  if(sources)
    orv_unoptimised_template_units(${sources})
    orv_unity_sources(${name} units ${sources})
    orv_unoptimised_screen_units(${units})
    if(ORV_SHARED_ROOMS)
      add_library(${name} SHARED ${units})
      orv_bind_own_functions(${name})
    else()
      add_library(${name} STATIC ${units})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# A shared room (the test build) calls its own copies of the functions it defines, never another
# object's copy of the same inline function or template: the test binaries' own units are compiled
# without the sanitizers (orv_test_sources), and a test binary's uninstrumented copy of, say,
# std::vector<Post>::push_back would otherwise stand in for the room's own, which the dynamic
# linker finds first. Only functions are bound so (-Bsymbolic-functions): an inline variable, a
# static member or a function's static stays one object shared by every room and binary. A vtable
# is data too: where a test binary makes the same template class with virtual functions as a room
# (std::make_shared<SomeScreen>'s control block), the room's objects of it may use the binary's
# vtable and so its uninstrumented copies of those virtual functions.
function(orv_bind_own_functions target)
  target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
endfunction()

# The sanitizer build's optimiser (-O1) spends most of its time on the code that templates and
# inline functions make, and pays off only where the tests spend their time: in the rooms and the
# shared fixtures. Two kinds of unit compile without it (-O0): the units on Boost.Beast and Asio
# (WebSocket and TLS, the loopback listener, the mock back end's server), whose coroutines and
# handlers make the most template code and wait on loopback I/O when they run; and the test binaries'
# own units (orv_test_sources), which drive the code under test and hold little of their own.
# Debug info (-g1) and so the line numbers of sanitizer reports stay.
set(ORV_TEMPLATE_HEAVY_REGEX
    "#include [<\"](boost/(beast|asio)|platform/core/WebSocketTask(Connection|State|Tls)\\.h|support/MockBackendServer\\.h)")

# Marks the template-heavy units among the given sources -O0 in the sanitizer build.
function(orv_unoptimised_template_units)
  if(NOT ORV_SANITIZE)
    return()
  endif()
  foreach(source ${ARGN})
    file(STRINGS ${source} heavy REGEX "${ORV_TEMPLATE_HEAVY_REGEX}" LIMIT_COUNT 1)
    if(heavy)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -O0)
    endif()
  endforeach()
endfunction()

# The screens (app/Views) hold a third of the program's units, and the tests spend little time in
# their own code: a screen test's time goes to layout, drawing, text and the sanitizers' allocator,
# all in platform/. Without the optimiser a screen unit compiles about a quarter faster, while a
# screen test binary runs about as fast, so the screens' units compile at -O0 in the sanitizer
# build. Their batches are matched by the folder their name starts with (cmake/Unity.cmake).
set(ORV_UNOPTIMISED_SCREENS_REGEX "/app/Views/|/unity/app/app_Views[-_]")

function(orv_unoptimised_screen_units)
  if(NOT ORV_SANITIZE)
    return()
  endif()
  foreach(unit ${ARGN})
    if(unit MATCHES "${ORV_UNOPTIMISED_SCREENS_REGEX}")
      set_property(SOURCE ${unit} APPEND PROPERTY COMPILE_OPTIONS -O0)
    endif()
  endforeach()
endfunction()

# One GoogleTest binary per test folder: every *.cpp below `dir` goes into it.
function(orv_test_binary name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  orv_test_sources(${name} "${sources}" ${ARGN})
endfunction()

# How test binaries are run by ctest. By default each binary runs in a few shards (GoogleTest's
# GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX), each shard one process running its share of the cases:
# a sanitizer test process costs a second or more to start, so a process per case would spend
# most of the run starting. ORV_TEST_PER_CASE registers every case as its own ctest test instead
# (a process per case, discovered when the tests run), for hunting a test that depends on
# another.
option(ORV_TEST_PER_CASE "Register every test case as its own ctest test (a process per case)" OFF)
# Screen tests drive whole screens over loopback and cost many times what a unit test costs, so
# their shards hold fewer cases; tests/CMakeLists.txt says which binaries are screen tests by
# setting orv_cases_per_shard before adding them. A sanitizer test process spends about two seconds
# of CPU starting and ending (loading the rooms, the leak check), so shards are kept few: on 8
# cores, 68 shards ran the suite in 93 s, 91 in 102 s and 132 in 122 s.
set(ORV_TEST_CASES_PER_SHARD 60 CACHE STRING "About how many unit test cases one ctest shard runs")
set(ORV_SCREEN_TEST_CASES_PER_SHARD 10 CACHE STRING "About how many screen test cases one ctest shard runs")
# Those sizes suit 8 cores. On fewer, more shards than cores buy no more parallelism, only more
# process starts (about two seconds of CPU each): a shard then holds up to four times the cases.
# The cores are those this process may run on (`nproc` follows CPU pinning), counted once.
if(NOT DEFINED ORV_TEST_CORES)
  execute_process(COMMAND nproc OUTPUT_VARIABLE orv_nproc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT orv_nproc MATCHES "^[0-9]+$")
    cmake_host_system_information(RESULT orv_nproc QUERY NUMBER_OF_LOGICAL_CORES)
  endif()
  set(ORV_TEST_CORES ${orv_nproc} CACHE STRING "The cores ctest runs the shards on (sets how many cases a shard holds)")
endif()
math(EXPR ORV_TEST_SHARD_SCALE "8 / (${ORV_TEST_CORES} + 0)")
if(ORV_TEST_SHARD_SCALE LESS 1)
  set(ORV_TEST_SHARD_SCALE 1)
elseif(ORV_TEST_SHARD_SCALE GREATER 4)
  set(ORV_TEST_SHARD_SCALE 4)
endif()

# A GoogleTest binary of the given sources, with the tests' own main (tests/support/TestMain.cpp).
function(orv_test_sources name sources)
  if(NOT sources)
    return()
  endif()
  orv_unity_sources(${name} units ${sources})
  add_executable(${name} ${units})
  target_link_libraries(${name} PRIVATE ${ARGN} test_main test_support GTest::gtest GTest::gmock)
  # A test binary's own units drive the code under test and hold little of their own: they compile
  # without the optimiser and without the sanitizers' instrumentation, which made most of their
  # code. They still link with the sanitizers, so their runtime checks every room and fixture,
  # and the rooms keep to their own instrumented copies of inline code (orv_bind_own_functions).
  if(ORV_SANITIZE)
    target_compile_options(${name} PRIVATE -O0 -fno-sanitize=all)
  endif()
  if(ORV_TEST_PER_CASE)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                                    ENVIRONMENT_MODIFICATION "ORV_BUILD_DIR=set:${CMAKE_BINARY_DIR}")
  else()
    orv_test_shards(${name} "${sources}")
  endif()
endfunction()

# Registers `binary` as ctest tests <binary>/<index>, one per shard. The number of shards follows
# the number of cases its sources declare (orv_cases_per_shard of the caller's scope, else
# ORV_TEST_CASES_PER_SHARD, cases a shard), so that a big binary spreads over the cores and no
# shard is much longer than the others; a caller whose parameterised cases expand into more than
# their one line says how many more in orv_parameterised_cases. A shard's output names each case
# that failed.
function(orv_test_shards binary sources)
  if(NOT orv_cases_per_shard)
    set(orv_cases_per_shard ${ORV_TEST_CASES_PER_SHARD})
  endif()
  # A unit case costs about a sixth of a screen case (a screen shard of 10 runs about as long as a
  # unit shard of 60): the weight of one case in the shard's COST below, unless the caller sets
  # orv_case_cost for cases that cost more still.
  if(orv_case_cost)
    set(case_weight ${orv_case_cost})
  else()
    math(EXPR case_weight "(${ORV_TEST_CASES_PER_SHARD} + ${orv_cases_per_shard} - 1) / ${orv_cases_per_shard}")
  endif()
  if(orv_cases_per_shard GREATER 1) # a process per case is kept where a binary asks for it
    math(EXPR orv_cases_per_shard "${orv_cases_per_shard} * ${ORV_TEST_SHARD_SCALE}")
  endif()
  set(cases 0)
  foreach(source ${sources})
    file(STRINGS ${source} declared REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH declared count)
    math(EXPR cases "${cases} + ${count}")
  endforeach()
  if(orv_parameterised_cases)
    math(EXPR cases "${cases} + ${orv_parameterised_cases}")
  endif()
  math(EXPR shards "(${cases} + ${orv_cases_per_shard} - 1) / ${orv_cases_per_shard}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    if(shards EQUAL 1)
      set(test_name ${binary})
    else()
      set(test_name ${binary}/${index})
    endif()
    add_test(NAME ${test_name} COMMAND ${binary})
    # ctest starts the costliest tests first. Until it has timed a run (a fresh clone), a shard
    # costs its cases, a screen case as six unit cases, so that the long shards start first
    # instead of trailing at the end of the run.
    math(EXPR cost "(${cases} + ${shards} - 1) / ${shards} * ${case_weight}")
    set_tests_properties(${test_name} PROPERTIES
      COST ${cost}
      ENVIRONMENT "ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      ENVIRONMENT_MODIFICATION "ORV_BUILD_DIR=set:${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()
