# Cross build for 64-bit ARM Linux (AArch64) with Debian's g++-aarch64-linux-gnu:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# armv8-a is the baseline every 64-bit ARM processor runs, from the Raspberry Pi 3 and the
# oldest ARM64 phones to today's servers.
set(QUORVIK_ARCH armv8-a CACHE STRING "Target processor")

# The C and C++ libraries are linked in, so the binary runs on any ARM64 Linux whatever its
# C library, Android's included, and qemu-user needs no ARM64 system folder to run it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Headers and libraries come from the cross compiler's own folders, never from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's qemu-user runs the binaries on this machine: ctest and GoogleTest's test discovery
# go through it, and so do the protocol tests when they start the engine. Without it the
# engine still builds; only its tests cannot run.
find_program(QUORVIK_QEMU_AARCH64 qemu-aarch64)
if(QUORVIK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVIK_QEMU_AARCH64})
endif()
