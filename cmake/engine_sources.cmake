# The engine's sources and its one outside library, shared by the main build and the
# fuzzing build. QUORVIK_ROOT must name the project folder before this file is included.

# Syzygy probing comes from the system's Fathom library; there is no build without it.
find_path(FATHOM_INCLUDE_DIR tbprobe.h)
find_library(FATHOM_LIBRARY fathom)
if(NOT FATHOM_INCLUDE_DIR OR NOT FATHOM_LIBRARY)
  message(FATAL_ERROR "The Fathom Syzygy library was not found: install the Debian package libfathom-dev.")
endif()

# Each subsystem folder contributes its .cpp files.
set(QUORVIK_SUBSYSTEMS core platform uci position movegen ordering search eval book tablebase tools)
set(ENGINE_SOURCES "")
foreach(dir ${QUORVIK_SUBSYSTEMS})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${QUORVIK_ROOT}/src/${dir}/*.cpp)
  list(APPEND ENGINE_SOURCES ${dir_sources})
endforeach()
