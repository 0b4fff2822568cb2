# Helpers shared by the build scripts; sourced, never run on its own.

# Parallel build and test jobs: one per processor.
job_count() { nproc 2>/dev/null || echo 2; }

# Makes sure the named Debian packages are installed. As root the missing ones are
# installed; otherwise they are named and the script stops, since nothing can be built.
# All messages go to standard error: the run script's standard output belongs to the GUI.
require_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg -s "$pkg" 2>/dev/null | grep -q '^Status: install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them first: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing missing Debian packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update >&2
  apt-get install -y "${missing[@]}" >&2
}

# Configures and builds a cross tree: cross_build TREE TOOLCHAIN_FILE [--tests]. The engine
# always; with --tests the test program too, with GoogleTest compiled from the source in
# Debian's googletest package, since a cross build finds none built for its target. The
# caller has installed what the build needs. Uses $root, the project folder.
cross_build() {
  local tree="$1" toolchain="$2" lists
  local targets=(quorvik) config=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release)
  if [ "${3:-}" = "--tests" ]; then
    lists="$(dpkg -L googletest | grep -m1 '/googletest/googletest/CMakeLists.txt$' || true)"
    if [ -z "$lists" ]; then
      echo "the googletest package holds no GoogleTest source" >&2
      exit 1
    fi
    targets+=(quorvik_tests)
    config+=(-DQUORVIK_TESTS=ON -DQUORVIK_GTEST_SOURCE_DIR="$(dirname "$lists")")
  else
    config+=(-DQUORVIK_TESTS=OFF)
  fi
  cmake -S "$root" -B "$tree" "${config[@]}"
  cmake --build "$tree" --target "${targets[@]}" -j "$(job_count)"
}

# Debian's emscripten runs its JavaScript tools with the node modules that Debian installs
# in a shared folder, which Node does not search by itself; and Node 18 on would fetch the
# wasm file by URL, which fails for a file on disk, without --no-experimental-fetch.
web_node_env() {
  local acorn
  acorn="$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)"
  if [ -n "$acorn" ]; then
    export NODE_PATH="$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}"
  fi
  WASM_NODE=(node --no-experimental-fetch)
}
