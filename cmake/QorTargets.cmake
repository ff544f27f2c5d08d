# Helpers shared by every module's CMakeLists.

# qor_test(NAME sources... [LIBS libs...] [WINE_ONLY] [NATIVE_ONLY] [RESET_WINE])
# A GoogleTest program. Natively each case becomes its own ctest entry; under Wine the
# program is one entry, so that one Wine start runs all of its cases. RESET_WINE restarts
# the Wine session after the program (for programs that install system-wide hooks).
function(qor_test name)
  cmake_parse_arguments(T "WINE_ONLY;NATIVE_ONLY;RESET_WINE" "" "LIBS" ${ARGN})
  if(QOR_FUZZ)
    return()
  endif()
  if(T_WINE_ONLY AND NOT QOR_WIN32)
    return()
  endif()
  if(T_NATIVE_ONLY AND QOR_WIN32)
    return()
  endif()
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  if(QOR_WIN32 AND T_RESET_WINE)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/lib/wine-test.sh
             ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> --gtest_color=no)
  elseif(QOR_WIN32)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  endif()
  if(QOR_WIN32)
    # One at a time: the programs share one prefix, one desktop and the Collector's named
    # objects, and system-wide hooks reach every window on it.
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_desktop)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# qor_bench(NAME sources... [LIBS libs...]): a Google Benchmark program (native only).
function(qor_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  if(QOR_WIN32 OR QOR_FUZZ OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  if(NOT TARGET bench)
    add_custom_target(bench)
  endif()
  add_dependencies(bench ${name})
endfunction()

# qor_fuzz(NAME sources... [LIBS libs...] [SECONDS n]): a libFuzzer target (fuzz build
# only), run by ctest for a bounded time from an empty corpus.
function(qor_fuzz name)
  cmake_parse_arguments(F "" "SECONDS" "LIBS" ${ARGN})
  if(NOT QOR_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  add_executable(${name} ${F_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${F_SECONDS} -rss_limit_mb=2048 ${corpus})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
