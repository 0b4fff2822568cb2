# The engine's sources and its one outside library, shared by the main build and the
# fuzzing build. QUORVIK_ROOT must name the project folder before this file is included.

# Syzygy probing: Fathom, built from its pinned source (target quorvik_fathom).
include(${QUORVIK_ROOT}/cmake/fathom.cmake)

# Each subsystem folder contributes its .cpp files.
set(QUORVIK_SUBSYSTEMS core platform uci position movegen ordering search eval book tablebase tools)
set(ENGINE_SOURCES "")
foreach(dir ${QUORVIK_SUBSYSTEMS})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${QUORVIK_ROOT}/src/${dir}/*.cpp)
  list(APPEND ENGINE_SOURCES ${dir_sources})
endforeach()
