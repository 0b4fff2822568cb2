# The engine as quorvik.js and quorvik.wasm: a Web Worker that speaks UCI by messages, and
# a Node program that speaks it on standard input and output (src/platform/browser_io.js).
# With QUORVIK_WEB_THREADS, the threaded engine quorvik-mt.js, quorvik-mt.wasm and
# quorvik-mt.worker.js instead, which needs SharedArrayBuffer (a cross-origin-isolated page).
# Included by CMakeLists.txt in an emscripten build, after the quorvik target.

option(QUORVIK_WEB_THREADS "The threaded browser build" OFF)
# CMake offers no link-time optimisation for emscripten, yet the engine gains from it here
# as natively (make and unmake inlined into the search): some 5 to 10% less processor time
# for a bench under Node, about what this machine's noise lets one see.
target_compile_options(quorvik_core PRIVATE -flto)
target_compile_options(quorvik PRIVATE -flto)
target_link_options(quorvik PRIVATE
  -flto
  # The hash table is resized at the user's word.
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sMAXIMUM_MEMORY=2147483648
  -sENVIRONMENT=web,worker,node
  # quit ends a Node process as it ends a native one.
  -sEXIT_RUNTIME=1)

if(QUORVIK_WEB_THREADS)
  set(quorvik_browser_io ${CMAKE_SOURCE_DIR}/src/platform/browser_io_threads.js)
  set(quorvik_browser_io_threads_lib ${CMAKE_SOURCE_DIR}/src/platform/browser_io_threads_lib.js)
  # Shared memory and atomics in every object, or the threads would not share the tables.
  target_compile_options(quorvik_core PRIVATE -pthread)
  target_compile_options(quorvik PRIVATE -pthread)
  set_target_properties(quorvik PROPERTIES OUTPUT_NAME quorvik-mt)
  target_link_options(quorvik PRIVATE
    -pthread
    # main on a thread of its own leaves the worker's event loop free to hand each line
    # over as it comes (src/platform/stdin_browser_threads.cpp).
    -sPROXY_TO_PTHREAD
    # The warning is for JavaScript that reads the heap often; here it only carries lines.
    -Wno-pthreads-mem-growth
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_quorvik_input_push','_quorvik_input_end','_quorvik_output_ring']"
    # The engine's lines go out without waiting for the main thread
    # (src/platform/stdout_browser_threads.cpp).
    --js-library ${quorvik_browser_io_threads_lib}
    --pre-js ${quorvik_browser_io})
  set_property(TARGET quorvik APPEND PROPERTY LINK_DEPENDS ${quorvik_browser_io} ${quorvik_browser_io_threads_lib})
  return()
endif()

set(quorvik_browser_io ${CMAKE_SOURCE_DIR}/src/platform/browser_io.js)
set(quorvik_browser_io_lib ${CMAKE_SOURCE_DIR}/src/platform/browser_io_lib.js)
target_link_options(quorvik PRIVATE
  # The search runs on the thread that delivers the input; the reads suspend the engine to
  # let the event loop run (src/platform/stdin_browser.cpp).
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['quorvik_input_wait','quorvik_input_yield']"
  # Every call through a pointer counts as one that may suspend, as the search's calls of
  # the input it is given do. Ignoring such calls and naming the callers instead cannot
  # work here: the names are not passed on to the callers (the node procedures), and a
  # suspension through a frame left out breaks the search.
  # Two functions are left out by name, since the pointers they call are pure functions
  # that never reach the input: the move generator's cut-off path for overfull boards
  # (a generator passed in) and the start-up search for magics (a slow attack function).
  # Counted as ones that may suspend, they made every move generation in the search an
  # instrumented call: leaving them out takes some 5% of the instructions of a bench
  # (README, "Speed, size and start-up"). A name that no longer matches costs that speed,
  # nothing else.
  "-sASYNCIFY_REMOVE=['*generate_bounded*','find_magic*']"
  # A suspension saves the locals of every frame, and the search nests about 100 deep.
  -sASYNCIFY_STACK_SIZE=262144
  --pre-js ${quorvik_browser_io}
  --js-library ${quorvik_browser_io_lib})
set_property(TARGET quorvik APPEND PROPERTY LINK_DEPENDS ${quorvik_browser_io} ${quorvik_browser_io_lib})
