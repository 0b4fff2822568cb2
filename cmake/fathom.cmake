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

# tbprobe.c includes tbchess.c itself. The engine's configuration header is forced in
# first, under the guard of the prober's tbconfig.h, so the hooks reach the engine's
# tables and that default configuration is skipped; the fetched tree is never edited.
add_library(quorvik_fathom STATIC ${fathom_SOURCE_DIR}/src/tbprobe.c)
set_target_properties(quorvik_fathom PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
target_include_directories(quorvik_fathom PRIVATE ${QUORVIK_ROOT}/src)
target_include_directories(quorvik_fathom SYSTEM PUBLIC ${fathom_SOURCE_DIR}/src)
target_compile_options(quorvik_fathom PRIVATE -include ${QUORVIK_ROOT}/src/tablebase/fathom_config.h -w)
