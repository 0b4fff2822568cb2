# The Syzygy prober, Fathom, built from its own source at a pinned commit. QUORVIK_ROOT
# must name the project folder before this file is included. Defines the static library
# quorvik_fathom, whose users see the prober's header (tbprobe.h).

include(FetchContent)

set(FATHOM_REPOSITORY https://github.com/jdart1/Fathom.git)
set(FATHOM_COMMIT c9c6fef0dddc05d2e242c183acf5833149ab676d)

# Machines without network access keep an export of that commit in a folder shared beside
# the project; its PINNED.txt names the commit. FETCHCONTENT_SOURCE_DIR_FATHOM given on the
# command line always wins.
set(FATHOM_OFFLINE_COPY ${QUORVIK_ROOT}/../shared/fathom)
if(NOT FETCHCONTENT_SOURCE_DIR_FATHOM AND EXISTS ${FATHOM_OFFLINE_COPY}/PINNED.txt)
  file(READ ${FATHOM_OFFLINE_COPY}/PINNED.txt fathom_pinned)
  string(FIND "${fathom_pinned}" ${FATHOM_COMMIT} fathom_commit_at)
  if(fathom_commit_at EQUAL -1)
    message(WARNING "${FATHOM_OFFLINE_COPY} holds another Fathom commit than ${FATHOM_COMMIT}; fetching instead.")
  else()
    get_filename_component(fathom_offline ${FATHOM_OFFLINE_COPY} ABSOLUTE)
    set(FETCHCONTENT_SOURCE_DIR_FATHOM ${fathom_offline} CACHE PATH "Local Fathom source instead of a download")
  endif()
endif()

FetchContent_Declare(fathom GIT_REPOSITORY ${FATHOM_REPOSITORY} GIT_TAG ${FATHOM_COMMIT})
# The pinned tree has no CMake project of its own, so this only makes the source available.
FetchContent_MakeAvailable(fathom)
if(NOT EXISTS ${fathom_SOURCE_DIR}/src/tbprobe.c)
  message(FATAL_ERROR "No Fathom source in ${fathom_SOURCE_DIR} (expected src/tbprobe.c).")
endif()
set(FATHOM_LICENSE ${fathom_SOURCE_DIR}/LICENSE)

# A damaged table (a broken download, flipped bits) made the prober read past its file
# while opening it, or loop for ever while probing it. The patch checks each table against
# its file when it is first opened, and every block walk of a probe, so that such a table
# counts as missing, with one info string naming it; it also drops the prober's line for
# each incomplete file, which the adapter sums up instead. The fetched tree stays as it is
# (it may be a read-only copy): the patched source is a copy in the build tree.
set(FATHOM_PATCH ${QUORVIK_ROOT}/cmake/fathom-damaged-tables.patch)
set(fathom_patched ${CMAKE_BINARY_DIR}/fathom-patched)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FATHOM_PATCH})
if(NOT EXISTS ${fathom_patched}/applied OR ${FATHOM_PATCH} IS_NEWER_THAN ${fathom_patched}/applied)
  file(REMOVE_RECURSE ${fathom_patched})
  file(COPY ${fathom_SOURCE_DIR}/src DESTINATION ${fathom_patched}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  find_package(Git REQUIRED)
  # The build tree may lie inside a git work tree; git must not take the patch for one of
  # that repository's.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env GIT_CEILING_DIRECTORIES=${CMAKE_BINARY_DIR}
                          ${GIT_EXECUTABLE} apply --whitespace=nowarn ${FATHOM_PATCH}
                  WORKING_DIRECTORY ${fathom_patched} RESULT_VARIABLE fathom_patch_result)
  if(NOT fathom_patch_result EQUAL 0)
    message(FATAL_ERROR "${FATHOM_PATCH} does not apply to the Fathom source in ${fathom_SOURCE_DIR}.")
  endif()
  file(TOUCH ${fathom_patched}/applied)
endif()

# tbprobe.c includes tbchess.c itself. The engine's configuration header is forced in
# first, under the guard of the prober's tbconfig.h, so the hooks reach the engine's
# tables and that default configuration is skipped; the fetched tree is never edited.
add_library(quorvik_fathom STATIC ${fathom_patched}/src/tbprobe.c)
set_target_properties(quorvik_fathom PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
target_include_directories(quorvik_fathom PRIVATE ${QUORVIK_ROOT}/src)
target_include_directories(quorvik_fathom SYSTEM PUBLIC ${fathom_patched}/src)
target_compile_options(quorvik_fathom PRIVATE -include ${QUORVIK_ROOT}/src/tablebase/fathom_config.h -w)
