# The Windows build's tests, run under wine; included by tests/CMakeLists.txt in a cross
# build. Wine starts slowly, so the tests run in a few large groups, not one by one.
set(WINE_RUN ${CMAKE_CURRENT_SOURCE_DIR}/platform/wine_run.sh)
# The prefix lives in the build tree, so that every run starts from the same one; wine's
# own messages stay out of the output.
set(WINE_ENV "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix;WINEDEBUG=-all")

# Wine builds its prefix on first use, which takes seconds and must not race.
add_test(NAME windows_wine_prefix COMMAND ${WINE_RUN} --prefix-only)
set_tests_properties(windows_wine_prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${WINE_ENV}")

# The perft suite, the longest single test, runs once and through the binary; the perft
# counts and the hostile-input tests check code that no system difference reaches, and
# take long. The console tests run apart, inside a terminal. Everything else is split
# into shards by GoogleTest itself, so that tests added later find a place by themselves.
# The test of far more threads than processors runs alone: every wine process of the run
# shares one wine server, and the creation and exit of its 1024 threads there made an
# engine in another shard lose a 3 s game on time by 4.8 s.
set(WINE_SHARDS 4)
set(WINE_SHARD_FILTER "*:-Protocol.Perfttest*:Perft.*:HostileInput.*:ConsoleInput.*:ThreadsProtocol.FarMoreThreads*")
add_test(NAME windows_many_threads COMMAND ${WINE_RUN} $<TARGET_FILE:quorvik_tests>
         --gtest_filter=ThreadsProtocol.FarMoreThreads*)
set_tests_properties(windows_many_threads PROPERTIES ENVIRONMENT "${WINE_ENV}" RUN_SERIAL TRUE)
add_test(NAME windows_perfttest COMMAND ${WINE_RUN} $<TARGET_FILE:quorvik_tests>
         --gtest_filter=Protocol.PerfttestArgumentRunsTheSuiteAndExits)
set_tests_properties(windows_perfttest PROPERTIES ENVIRONMENT "${WINE_ENV}")
math(EXPR last_shard "${WINE_SHARDS} - 1")
foreach(shard RANGE ${last_shard})
  add_test(NAME windows_shard_${shard} COMMAND ${WINE_RUN} $<TARGET_FILE:quorvik_tests> --gtest_filter=${WINE_SHARD_FILTER})
  set_tests_properties(windows_shard_${shard} PROPERTIES
                       ENVIRONMENT "${WINE_ENV};GTEST_TOTAL_SHARDS=${WINE_SHARDS};GTEST_SHARD_INDEX=${shard}")
endforeach()

add_test(NAME windows_console COMMAND ${WINE_RUN} --console $<TARGET_FILE:quorvik_tests> --gtest_filter=ConsoleInput.*)
set_tests_properties(windows_console PROPERTIES ENVIRONMENT "${WINE_ENV}")
add_test(NAME windows_unix_pipe COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/unix_pipe_test.sh $<TARGET_FILE:quorvik>)
set_tests_properties(windows_unix_pipe PROPERTIES ENVIRONMENT "${WINE_ENV}")

get_property(wine_tests DIRECTORY PROPERTY TESTS)
list(REMOVE_ITEM wine_tests windows_wine_prefix)
set_tests_properties(${wine_tests} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900)
