# The training run of the profile-guided build, as a CMake script:
#   cmake -DENGINE=<instrumented binary> -DPROFILE_DIR=<dir> -DSTAMP=<file> -P pgo_train.cmake
# The search benchmark trains the search and the evaluation, once more under Style NNUE for
# the network's code (shallower, so that the hand-made evaluation's profile still leads the
# shared search code); perfts of the start position
# and of two positions full of castling, en passant, checks and promotions train the move
# counting of the perft tools. A run that fails (a binary built for a processor this one is
# not) leaves no profile, and the build goes on without one.
#
# Neither run may see the build's own standard input: the engine reads commands there, and
# a first build started as `... | scripts/run.sh` would hand the commands meant for the real
# engine to the training run instead. Both read a file written here.

file(REMOVE_RECURSE ${PROFILE_DIR})
file(MAKE_DIRECTORY ${PROFILE_DIR})
file(WRITE ${PROFILE_DIR}/no-input.txt "")
execute_process(COMMAND ${ENGINE} bench 13 INPUT_FILE ${PROFILE_DIR}/no-input.txt RESULT_VARIABLE bench_result
                OUTPUT_QUIET ERROR_QUIET)
file(WRITE ${PROFILE_DIR}/perft-input.txt
  "setoption name Style value NNUE\nbench 11\nsetoption name Style value PeSTO\n"
  "position startpos\nperft 5\n"
  "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\nperft 4\n"
  "position fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1\nperft 4\n"
  "quit\n")
execute_process(COMMAND ${ENGINE} INPUT_FILE ${PROFILE_DIR}/perft-input.txt RESULT_VARIABLE perft_result
                OUTPUT_QUIET ERROR_QUIET)
if(NOT bench_result EQUAL 0 OR NOT perft_result EQUAL 0)
  message(WARNING "The training run of the profile-guided build failed (${bench_result}, ${perft_result}); "
                  "building without a profile.")
  file(REMOVE_RECURSE ${PROFILE_DIR})
  file(MAKE_DIRECTORY ${PROFILE_DIR})
endif()
file(TOUCH ${STAMP})
