# Profile-guided optimisation of the engine core. A copy of the project is built with
# instrumentation in pgo-train under the build tree, plays the benchmark there to record
# which branches the search takes and how often each function runs, and the real build
# then compiles every engine file with that profile. The benchmark is deterministic, so
# the same source always gives the same profile and the same binary.
#
# Included after quorvik_core and quorvik are defined. Needs GCC 12 or newer, whose
# -fprofile-prefix-path lets the two trees share one profile; the sanitizer build, other
# compilers and cross builds (whose binaries cannot run here) go without, and so do
# Windows builds, where the profile's file names have not been tried.
#
# Opt-in, since it builds the engine twice and runs it during the build: QUORVIK_PGO is
# OFF (a developer's tree, one pass), ON (required: a build that cannot have it stops) or
# AUTO (wherever this build can, plain elsewhere), which the run and release scripts and
# the Makefile choose so that users still get the fastest binary.

set(QUORVIK_PGO_POSSIBLE OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
   CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32 AND
   NOT QUORVIK_SANITIZE AND NOT QUORVIK_TSAN)
  set(QUORVIK_PGO_POSSIBLE ON)
endif()
# A tree configured while the profile was on by default holds that default as a boolean;
# it gets the new default once, so that its plain build is one pass as well.
get_property(quorvik_pgo_type CACHE QUORVIK_PGO PROPERTY TYPE)
if(quorvik_pgo_type STREQUAL "BOOL")
  message(STATUS "QUORVIK_PGO is now opt-in: this tree goes back to OFF (set ON or AUTO to keep it)")
  set(QUORVIK_PGO OFF CACHE STRING "" FORCE)
endif()
set(QUORVIK_PGO OFF CACHE STRING "Optimise the engine with a profile of the benchmark: OFF, ON or AUTO (where the build can)")
set_property(CACHE QUORVIK_PGO PROPERTY STRINGS OFF ON AUTO)
string(TOUPPER "${QUORVIK_PGO}" quorvik_pgo_value)
if(quorvik_pgo_value STREQUAL "AUTO")
  set(QUORVIK_PGO_USE ${QUORVIK_PGO_POSSIBLE})
elseif(QUORVIK_PGO)
  if(NOT QUORVIK_PGO_POSSIBLE)
    message(FATAL_ERROR "QUORVIK_PGO needs a native Release build with GCC 12 or newer, not for Windows, and no sanitizers (AUTO builds without it there)")
  endif()
  set(QUORVIK_PGO_USE ON)
else()
  set(QUORVIK_PGO_USE OFF)
endif()

if(QUORVIK_PGO_USE)
  include(ExternalProject)
  set(PGO_TRAIN_DIR ${CMAKE_BINARY_DIR}/pgo-train)
  set(PGO_PROFILE_DIR ${CMAKE_BINARY_DIR}/pgo-profile)
  set(PGO_STAMP ${PGO_PROFILE_DIR}/trained.stamp)

  # Under make the copy's build joins the caller's job server instead of running serially.
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(PGO_BUILD_COMMAND $(MAKE) quorvik)
  else()
    set(PGO_BUILD_COMMAND ${CMAKE_COMMAND} --build ${PGO_TRAIN_DIR} --target quorvik)
  endif()

  # Object files sit at the same place relative to each tree's top, and the prefix path
  # strips the tree itself from the profile's file names, so the real build finds them.
  ExternalProject_Add(quorvik_pgo_build
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${PGO_TRAIN_DIR}
    CMAKE_ARGS
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
      -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
      -DQUORVIK_ARCH=${QUORVIK_ARCH}
      -DQUORVIK_PGO=OFF
      -DQUORVIK_TESTS=OFF
      -DFETCHCONTENT_SOURCE_DIR_FATHOM=${fathom_SOURCE_DIR}
      -DQUORVIK_EVALFILE=${QUORVIK_EVALFILE}
      "-DCMAKE_CXX_FLAGS=-fprofile-generate=${PGO_PROFILE_DIR} -fprofile-prefix-path=${PGO_TRAIN_DIR} -fprofile-update=single"
      "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-generate=${PGO_PROFILE_DIR}"
    BUILD_COMMAND ${PGO_BUILD_COMMAND}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${PGO_TRAIN_DIR}/quorvik
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)

  # Trained again only when the instrumented binary changed, that is when some source did.
  add_custom_command(OUTPUT ${PGO_STAMP}
    COMMAND ${CMAKE_COMMAND} -DENGINE=${PGO_TRAIN_DIR}/quorvik -DPROFILE_DIR=${PGO_PROFILE_DIR} -DSTAMP=${PGO_STAMP}
            -P ${CMAKE_SOURCE_DIR}/cmake/pgo_train.cmake
    DEPENDS quorvik_pgo_build ${PGO_TRAIN_DIR}/quorvik ${CMAKE_SOURCE_DIR}/cmake/pgo_train.cmake
    COMMENT "Recording the engine's profile for the optimised build"
    VERBATIM)
  add_custom_target(quorvik_pgo_profile DEPENDS ${PGO_STAMP})

  # A file the training never reached is compiled as without a profile (partial training),
  # and a new profile recompiles every file that reads it.
  set(PGO_USE_FLAGS -fprofile-use=${PGO_PROFILE_DIR} -fprofile-partial-training -Wno-missing-profile)
  foreach(target quorvik_core quorvik)
    add_dependencies(${target} quorvik_pgo_profile)
    target_compile_options(${target} PRIVATE ${PGO_USE_FLAGS} -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  endforeach()
  # Link-time optimisation compiles the code again at the link, with these flags too.
  target_link_options(quorvik_core INTERFACE ${PGO_USE_FLAGS})
  set_source_files_properties(${ENGINE_SOURCES} ${CMAKE_SOURCE_DIR}/src/main.cpp PROPERTIES OBJECT_DEPENDS ${PGO_STAMP})
endif()
