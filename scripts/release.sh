#!/usr/bin/env bash
# Builds the release archives in dist/: one per target, each built in a temporary tree,
# holding the stripped binary, README.md, LICENSE and Fathom's licence (LICENSE.Fathom,
# taken from the fetched Fathom source by the install step).
#   dist/quorvik-<version>-linux-x86-64-v3.tar.gz   BMI2 and AVX2 (Intel Haswell, AMD Excavator, later)
#   dist/quorvik-<version>-linux-x86-64-v2.tar.gz   popcount and SSE4.2, for older processors
#   dist/quorvik-<version>-windows-x86-64-v2.zip     quorvik.exe, cross-built with mingw-w64
#   dist/quorvik-<version>-linux-arm64.tar.gz        armv8-a, cross-built: ARM64 Linux and Android
#   dist/quorvik-<version>-web.zip                   the page with the WebAssembly engine, for any static host
# The version is the one of project() in CMakeLists.txt.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib.sh"

require_packages cmake gcc g++ make git g++-mingw-w64-x86-64-posix g++-aarch64-linux-gnu

version="$(sed -nE 's/^project\(quorvik VERSION ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p' "$root/CMakeLists.txt")"
if [ -z "$version" ]; then
  echo "release: no project(quorvik VERSION x.y.z ...) line in CMakeLists.txt" >&2
  exit 1
fi

dist="$root/dist"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$dist"

# Builds and installs one target into $work/<name>/<name>, the folder an archive holds;
# the remaining arguments go to the CMake configuration.
stage() {
  local name="$1" tree="$work/$1"
  shift
  # Profile-guided where the target allows it (not the cross builds).
  cmake -S "$root" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_PGO=AUTO "$@"
  cmake --build "$tree/build" --target quorvik -j "$(job_count)"
  cmake --install "$tree/build" --prefix "$tree/install" --strip
  # One flat folder: a GUI user picks the binary beside its documents.
  mkdir "$tree/$name"
  cp "$tree/install/bin/"* "$tree/install/share/doc/quorvik/"* "$tree/$name/"
}

pack_tar() {
  local name="$1"
  tar -C "$work/$name" -czf "$dist/$name.tar.gz" "$name"
  echo "release: $dist/$name.tar.gz"
}

# Linked statically, so that the binary also runs on distributions with an older C library.
for arch in x86-64-v3 x86-64-v2; do
  name="quorvik-$version-linux-$arch"
  stage "$name" -DQUORVIK_ARCH="$arch" -DCMAKE_EXE_LINKER_FLAGS=-static
  pack_tar "$name"
done

# Windows: the toolchain file links statically and builds for x86-64-v2, as
# scripts/build-windows.sh does. A zip, since Windows opens that without other tools.
name="quorvik-$version-windows-x86-64-v2"
stage "$name" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DQUORVIK_ARCH=x86-64-v2
(cd "$work/$name" && cmake -E tar cf "$dist/$name.zip" --format=zip "$name")
echo "release: $dist/$name.zip"

# ARM64: the toolchain file links statically and builds for armv8-a, as
# scripts/build-arm64.sh does.
name="quorvik-$version-linux-arm64"
stage "$name" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
pack_tar "$name"

# The browser build: the page's files, quorvik.js and quorvik.wasm, and the threaded
# quorvik-mt.js, .wasm and .worker.js at the top level of the zip, so that a static host
# serves it as unpacked.
name="quorvik-$version-web"
QUORVIK_WEB_TREE="$work/$name" "$root/scripts/build-web.sh"
cp "$root/README.md" "$root/LICENSE" "$work/$name/site/"
(cd "$work/$name/site" && cmake -E tar cf "$dist/$name.zip" --format=zip .)
echo "release: $dist/$name.zip"
