# Helpers shared by the component and test lists.

# vlx_component(NAME SOURCES... [LIBS libs...])
# One static library per primitives/ folder, named vlx_<folder>.
function(vlx_component name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(vlx_${name} STATIC ${ARG_SOURCES})
  target_link_libraries(vlx_${name} PUBLIC ${ARG_LIBS} ${wxWidgets_LIBRARIES} Threads::Threads)
endfunction()

# vlx_test(AREA SOURCES... LIBS libs... [DISPLAY])
# One test executable per area; DISPLAY tests run under xvfb-run (test.sh starts it).
function(vlx_test area)
  cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(test_${area} ${ARG_SOURCES})
  target_link_libraries(test_${area} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock vlx_testsupport)
  target_compile_definitions(test_${area} PRIVATE
    VLX_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    VLX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(props "")
  if(ARG_DISPLAY)
    set(props PROPERTIES LABELS display)
  endif()
  gtest_discover_tests(test_${area} DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# vlx_fuzz(NAME SOURCE LIBS libs... CORPUS dir)
# With clang and VLX_FUZZ, a libFuzzer binary; otherwise a corpus replayer that
# ctest runs over the seed corpus.
function(vlx_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  if(VLX_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCE})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  else()
    add_executable(fuzz_${name} ${ARG_SOURCE} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    add_test(NAME fuzz_replay_${name} COMMAND fuzz_${name} ${ARG_CORPUS})
  endif()
endfunction()
