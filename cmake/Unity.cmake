# Unity build: a target's sources are compiled a few at a time, each batch as one unit that
# includes them. With the sanitizers on, a unit's cost is mostly the code made for the inline
# functions and templates its headers pull in (GoogleTest, nlohmann-json, the standard library,
# the ui headers), and that is paid once per batch instead of once per file.
#
# The batch files are written into the build folder and include their sources by paths relative
# to the source folder (which is on every target's include path), so that a clone in another
# folder hits the same compiler cache entries. A batch holds files of one folder only: they share
# most of their headers, and a file's own folder keeps its batch small when it changes.
# Names at a file's top level (anonymous namespaces, static functions, file-local usings) must
# therefore differ between the files of a folder; the compiler says so when they don't.
option(ORV_UNITY "Compile sources in batches (unity build)" OFF)
set(ORV_UNITY_BATCH 8 CACHE STRING "Most sources one unity batch holds")
# Sources that compile alone, outside any batch: those built on Boost.Beast and Asio (the WebSocket
# and TLS sources, the loopback listener, the test back end). Each is already a heavy unit of its
# own; batched together they made one unit of two minutes that every other batch waited behind,
# and a one-line edit of one of them rebuilt them all. Also those on Xlib, whose macros (None,
# Status, Bool, Always...) would reach the files after them in a batch.
set(ORV_UNITY_ALONE_REGEX
    "#include [<\"](boost/(beast|asio)|X11/Xlib\\.h|platform/core/WebSocketTask(Connection|State|Tls)\\.h|support/MockBackendServer\\.h)")

# Sets `out` to the sources `target` compiles: the sources as given, or their batches.
#
# Batches are numbered within their folder (unity/<target>/<folder>-<n>.cpp), so that a file added
# to one folder moves only that folder's batches, not every later batch of the target.
function(orv_unity_sources target out)
  set(sources ${ARGN})
  if(NOT ORV_UNITY)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  # Sorted by folder, then by name, so that a folder's own files stand together even where its
  # subfolders sort between them (app/Services/Network/ comes before app/Services/NetworkService.cpp).
  set(keyed)
  foreach(source ${sources})
    get_filename_component(dir "${source}" DIRECTORY)
    get_filename_component(name "${source}" NAME)
    list(APPEND keyed "${dir}|${name}")
  endforeach()
  list(SORT keyed)
  list(TRANSFORM keyed REPLACE "\\|" "/" OUTPUT_VARIABLE sources)
  set(result)
  set(batch)
  set(batch_dir)
  set(index 0)
  # Appending a sentinel flushes the last batch.
  foreach(source ${sources} "<end>")
    if(NOT source STREQUAL "<end>")
      file(STRINGS ${source} alone REGEX "${ORV_UNITY_ALONE_REGEX}" LIMIT_COUNT 1)
      if(alone)
        list(APPEND result ${source})
        continue()
      endif()
    endif()
    get_filename_component(dir "${source}" DIRECTORY)
    list(LENGTH batch count)
    if(batch AND (NOT dir STREQUAL batch_dir OR count EQUAL ORV_UNITY_BATCH OR source STREQUAL "<end>"))
      if(count EQUAL 1)
        list(APPEND result ${batch})
      else()
        set(content "// Written by cmake/Unity.cmake.\n")
        foreach(member ${batch})
          file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${member})
          string(APPEND content "#include \"${relative}\"\n")
        endforeach()
        file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${batch_dir})
        string(REGEX REPLACE "[^A-Za-z0-9_]" "_" folder "${folder}")
        set(file ${CMAKE_BINARY_DIR}/unity/${target}/${folder}-${index}.cpp)
        # Rewritten only when it changes, so that a configure run rebuilds nothing by itself.
        if(EXISTS ${file})
          file(READ ${file} old)
        else()
          set(old "")
        endif()
        if(NOT old STREQUAL content)
          file(WRITE ${file} "${content}")
        endif()
        list(APPEND result ${file})
        math(EXPR index "${index} + 1")
      endif()
      set(batch)
    endif()
    if(NOT dir STREQUAL batch_dir)
      set(index 0)
    endif()
    list(APPEND batch "${source}")
    set(batch_dir "${dir}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
