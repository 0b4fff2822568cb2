# The Windows build's tests, run under wine; included by tests/CMakeLists.txt in a cross
# build. Wine starts slowly, so the tests run in a few large groups, not one by one.
set(WINE_RUN ${CMAKE_CURRENT_SOURCE_DIR}/platform/wine_run.sh)
# The prefix lives in the build tree, so that every run starts from the same one; wine's
# own messages stay out of the output.
set(WINE_ENV "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix;WINEDEBUG=-all")

# Wine builds its prefix on first use, which takes seconds and must not race.
add_test(NAME windows_wine_prefix COMMAND ${WINE_RUN} --prefix-only)
set_tests_properties(windows_wine_prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${WINE_ENV}")

# Name, then gtest filter. The perft suite runs once, through the binary; the perft counts
# and the hostile-input tests check code that no system difference reaches, and take
# long. The console tests run apart, inside a terminal.
set(WINE_TEST_GROUPS
  windows_perfttest "Protocol.PerfttestArgumentRunsTheSuiteAndExits"
  windows_protocol "Protocol.*:BookProtocol.*:TablebaseProtocol.*:EngineBinary.*:-Protocol.Perfttest*"
  windows_unit "*:-Protocol.*:BookProtocol.*:TablebaseProtocol.*:EngineBinary.*:ConsoleInput.*:Perft.*:HostileInput.*")
while(WINE_TEST_GROUPS)
  list(POP_FRONT WINE_TEST_GROUPS name filter)
  add_test(NAME ${name} COMMAND ${WINE_RUN} $<TARGET_FILE:quorvik_tests> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${WINE_ENV}" TIMEOUT 900)
endwhile()

add_test(NAME windows_console COMMAND ${WINE_RUN} --console $<TARGET_FILE:quorvik_tests> --gtest_filter=ConsoleInput.*)
add_test(NAME windows_unix_pipe COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/unix_pipe_test.sh $<TARGET_FILE:quorvik>)
set_tests_properties(windows_console windows_unix_pipe PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${WINE_ENV}"
                     TIMEOUT 900)
