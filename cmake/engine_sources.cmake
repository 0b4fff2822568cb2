# The engine's sources and its one outside library, shared by the main build and the
# fuzzing build. QUORVIK_ROOT must name the project folder before this file is included.

# Syzygy probing: Fathom, built from its pinned source (target quorvik_fathom). Without
# it (the browser build) the adapter is one that finds no tables.
option(QUORVIK_TABLEBASES "Syzygy probing through Fathom" ON)
if(QUORVIK_TABLEBASES)
  include(${QUORVIK_ROOT}/cmake/fathom.cmake)
  set(QUORVIK_TABLEBASE_LIBRARY quorvik_fathom)
  set(quorvik_tablebase_left_out ${QUORVIK_ROOT}/src/tablebase/no_tables.cpp)
else()
  set(QUORVIK_TABLEBASE_LIBRARY "")
  set(quorvik_tablebase_left_out ${QUORVIK_ROOT}/src/tablebase/tablebase.cpp)
endif()

# Each subsystem folder contributes its .cpp files.
set(QUORVIK_SUBSYSTEMS core platform uci position movegen ordering search eval nnue book tablebase tools)
set(ENGINE_SOURCES "")
foreach(dir ${QUORVIK_SUBSYSTEMS})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${QUORVIK_ROOT}/src/${dir}/*.cpp)
  list(APPEND ENGINE_SOURCES ${dir_sources})
endforeach()
list(REMOVE_ITEM ENGINE_SOURCES ${quorvik_tablebase_left_out})

# The first layer's width for a try of a wider network; the engine, the trainer and every
# test of a build share it. Another width than the shipped network's needs QUORVIK_EVALFILE.
set(QUORVIK_NNUE_HIDDEN 512 CACHE STRING "Neurons per point of view of the network's first layer")
if(NOT QUORVIK_NNUE_HIDDEN STREQUAL "512")
  add_compile_definitions(QUORVIK_NNUE_HIDDEN=${QUORVIK_NNUE_HIDDEN})
endif()

# The network Style NNUE evaluates with is built into the binary from the repository's file,
# or from the one QUORVIK_EVALFILE names (make EVALFILE=<net>, as test frameworks build a
# network under test).
set(QUORVIK_EVALFILE "" CACHE FILEPATH "Network file to build in instead of src/nnue/quorvik.nnue")
if(QUORVIK_EVALFILE)
  get_filename_component(QUORVIK_NETWORK_FILE ${QUORVIK_EVALFILE} ABSOLUTE)
  if(NOT EXISTS ${QUORVIK_NETWORK_FILE})
    message(FATAL_ERROR "QUORVIK_EVALFILE: no network file ${QUORVIK_NETWORK_FILE}")
  endif()
else()
  set(QUORVIK_NETWORK_FILE ${QUORVIK_ROOT}/src/nnue/quorvik.nnue)
endif()
set(QUORVIK_EMBEDDED_NETWORK ${CMAKE_BINARY_DIR}/generated/embedded_network.cpp)
add_custom_command(OUTPUT ${QUORVIK_EMBEDDED_NETWORK}
  COMMAND ${CMAKE_COMMAND} -DIN=${QUORVIK_NETWORK_FILE} -DOUT=${QUORVIK_EMBEDDED_NETWORK}
          -P ${QUORVIK_ROOT}/cmake/embed_network.cmake
  DEPENDS ${QUORVIK_NETWORK_FILE} ${QUORVIK_ROOT}/cmake/embed_network.cmake
  COMMENT "Embedding the network file"
  VERBATIM)
list(APPEND ENGINE_SOURCES ${QUORVIK_EMBEDDED_NETWORK})
