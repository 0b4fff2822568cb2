# Writes the network file IN as a C++ source OUT defining the bytes the engine loads at
# start-up (src/nnue/network.cpp). Run by the build whenever the file changes.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixty-four bytes a line keep the generated file readable by editors and diff tools.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){64})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${IN} by cmake/embed_network.cmake; do not edit.\n"
  "#include <cstddef>\n"
  "alignas(64) extern const unsigned char quorvik_embedded_network[] = {\n${bytes}\n};\n"
  "extern const size_t quorvik_embedded_network_size = ${size};\n")
