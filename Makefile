# The build as distributed test frameworks (OpenBench) run it:
#
#   make EXE=<name> CXX=<compiler> [EVALFILE=<network>]
#
# builds the engine through CMake in build-make/ and leaves the binary as <name> in this
# folder. CMake remains the build; this file only translates the framework's variables.

EXE ?= quorvik
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_DIR := build-make

# Profile-guided wherever the compiler allows it (GCC 12 or newer): a framework measures
# the binary users get.
CMAKE_ARGS := -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_PGO=AUTO -DCMAKE_CXX_COMPILER=$(CXX)
# The prober is C. Link-time optimisation cannot mix the objects of two compilers, so the
# C compiler is the one of the same family as CXX (clang for clang++, gcc for g++), unless
# the command line names one; otherwise CMake chooses.
ifeq ($(origin CC),command line)
CMAKE_ARGS += -DCMAKE_C_COMPILER=$(CC)
else ifneq ($(findstring clang++,$(CXX)),)
CMAKE_ARGS += -DCMAKE_C_COMPILER=$(subst clang++,clang,$(CXX))
else ifneq ($(findstring g++,$(CXX)),)
CMAKE_ARGS += -DCMAKE_C_COMPILER=$(subst g++,gcc,$(CXX))
endif
# A network file for Style NNUE to build in instead of the repository's, handed to CMake
# as QUORVIK_EVALFILE; always handed, so that a build without it forgets an earlier one.
CMAKE_ARGS += -DQUORVIK_EVALFILE=$(if $(strip $(EVALFILE)),$(abspath $(EVALFILE)),)

.PHONY: all clean

# Always handed to CMake, which knows what is out of date; make alone cannot see it.
all:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_ARGS)
	cmake --build $(BUILD_DIR) --target quorvik -j $(JOBS)
	cp $(BUILD_DIR)/quorvik $(EXE)

clean:
	rm -rf $(BUILD_DIR)
