# WebAssembly build for browsers and Node with Debian's emscripten (scripts/build-web.sh):
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake
# Emscripten's own platform file does the real work; it is found beside emcc, wherever
# the package put it.
find_program(QUORVIK_EMCC emcc REQUIRED)
get_filename_component(quorvik_emscripten_root ${QUORVIK_EMCC} REALPATH)
get_filename_component(quorvik_emscripten_root ${quorvik_emscripten_root} DIRECTORY)
include(${quorvik_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# SIMD128 runs in every current browser and in Node 16 and later.
set(QUORVIK_ARCH wasm32-simd128 CACHE STRING "Target processor")
# No file system to hold tables in a browser tab.
set(QUORVIK_TABLEBASES OFF CACHE BOOL "Syzygy probing through Fathom")
set(QUORVIK_TESTS OFF CACHE BOOL "Build the unit and protocol tests")
