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
set(ORV_UNITY_BATCH 8 CACHE STRING "About how many sources one unity batch holds (at most twice as many)")
# Sources that compile alone, outside any batch: those built on Boost.Beast and Asio (the WebSocket
# and TLS sources, the loopback listener, the test back end). Each is already a heavy unit of its
# own; batched together they made one unit of two minutes that every other batch waited behind,
# and a one-line edit of one of them rebuilt them all. Also those on Xlib, whose macros (None,
# Status, Bool, Always...) would reach the files after them in a batch, and ICU's entry points,
# which read ICU's headers with settings of their own (platform/core/IcuEntryPoints.h).
set(ORV_UNITY_ALONE_REGEX
    "#include [<\"](boost/(beast|asio)|X11/Xlib\\.h|platform/core/(WebSocketTask(Connection|State|Tls)|IcuEntryPoints)\\.h|support/MockBackendServer\\.h)")

# Sets `out` to the sources `target` compiles: the sources as given, or their batches.
#
# Where a batch ends is decided by the files' names, not by their count: within a folder, in sorted
# order, a file whose name hashes to a set share of the values starts a new batch, and a batch
# never holds more than twice ORV_UNITY_BATCH. A batch is named after its first file
# (unity/<target>/<folder>-<first file>.cpp). So a file added to a folder (a new screen's model,
# view model, screen and test) changes only the batch it joins, or splits that batch in two where
# it starts one itself; every other batch keeps its name and its text, and is not rebuilt. The
# share is one name in 1.5 ORV_UNITY_BATCH: the ends of the folders cut many batches short, and so
# the batches come to about as many as fixed batches of ORV_UNITY_BATCH made (201 against 205).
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
  # A name starts a batch when the first two hex digits of its hash fall below this.
  math(EXPR starts_below "512 / (3 * ${ORV_UNITY_BATCH})")
  math(EXPR most "2 * ${ORV_UNITY_BATCH}")
  # Appending a sentinel flushes the last batch.
  foreach(source ${sources} "<end>")
    set(starts FALSE)
    if(NOT source STREQUAL "<end>")
      file(STRINGS ${source} alone REGEX "${ORV_UNITY_ALONE_REGEX}" LIMIT_COUNT 1)
      if(alone)
        list(APPEND result ${source})
        continue()
      endif()
      get_filename_component(name "${source}" NAME)
      string(MD5 hash "${name}")
      string(SUBSTRING "${hash}" 0 2 digits)
      math(EXPR value "0x${digits}")
      if(value LESS starts_below)
        set(starts TRUE)
      endif()
    endif()
    get_filename_component(dir "${source}" DIRECTORY)
    list(LENGTH batch count)
    if(batch AND (NOT dir STREQUAL batch_dir OR starts OR count EQUAL most OR source STREQUAL "<end>"))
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
        list(GET batch 0 first)
        get_filename_component(first "${first}" NAME_WE)
        set(file ${CMAKE_BINARY_DIR}/unity/${target}/${folder}-${first}.cpp)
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
      endif()
      set(batch)
    endif()
    list(APPEND batch "${source}")
    set(batch_dir "${dir}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
