# Helpers shared by the component and test lists.

# Several people add folders at once: a list naming a source that is not there
# yet skips its target with a warning, except on CI, where it is an error.
function(vlx_sources_present out)
  set(ok TRUE)
  foreach(src IN LISTS ARGN)
    if(IS_ABSOLUTE "${src}")
      set(path "${src}")
    else()
      set(path "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    endif()
    if(NOT EXISTS "${path}")
      if(DEFINED ENV{CI})
        message(FATAL_ERROR "Missing source ${path}")
      endif()
      message(WARNING "Missing source ${path}: target skipped")
      set(ok FALSE)
    endif()
  endforeach()
  if(NOT ARGN)
    set(ok FALSE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# Under the undefined-behaviour sanitizer, the signal loops' sources (the wide
# vector code of the amps and the speaker model, all inlined into one body) go
# without the checks that put a branch on each of their memory accesses and
# float conversions: with them, one source took GCC up to forty minutes and
# clang seventeen, ten times its build with the address sanitizer alone, whose
# checks on those same accesses stay. The integer, shift, bounds and value
# checks stay too. (GCC's set leaves the float conversions out anyway.)
set(VLX_SIGNAL_LOOP_UNCHECKED "")
if(VLX_FUZZ OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
  set(VLX_SIGNAL_LOOP_UNCHECKED "-fno-sanitize=null,object-size,alignment,pointer-overflow,float-cast-overflow")
endif()

# vlx_signal_loop_sources(target sources...): sources of the target to mark.
function(vlx_signal_loop_sources target)
  if(VLX_SIGNAL_LOOP_UNCHECKED)
    set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${VLX_SIGNAL_LOOP_UNCHECKED})
  endif()
endfunction()

# Headers at the top of primitives/ that every component may use.
set(VLX_COMMON_VIEW ${CMAKE_BINARY_DIR}/include_views/common)
file(MAKE_DIRECTORY ${VLX_COMMON_VIEW})
file(GLOB VLX_COMMON_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/primitives/*.h)
foreach(header IN LISTS VLX_COMMON_HEADERS)
  get_filename_component(header_name ${header} NAME)
  if(NOT EXISTS ${VLX_COMMON_VIEW}/${header_name})
    file(CREATE_LINK ${header} ${VLX_COMMON_VIEW}/${header_name} SYMBOLIC)
  endif()
endforeach()

# vlx_component(NAME SOURCES... [LIBS libs...])
# One static library per primitives/ folder, named vlx_<folder>. A component sees
# its own folder ("folder/header.h") and the folders of the components it links
# (LIBS, public, so also theirs): an include of anything else fails to compile, so
# the layering is kept by the build. The view is a folder holding one link to the
# component's source folder.
function(vlx_component name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  vlx_sources_present(ok ${ARG_SOURCES})
  if(NOT ok)
    return()
  endif()
  add_library(vlx_${name} STATIC ${ARG_SOURCES})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(view ${CMAKE_BINARY_DIR}/include_views/${name})
  file(MAKE_DIRECTORY ${view})
  if(NOT EXISTS ${view}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/${folder} SYMBOLIC)
  endif()
  target_include_directories(vlx_${name} PUBLIC ${view} ${VLX_COMMON_VIEW})
  target_link_libraries(vlx_${name} PUBLIC ${ARG_LIBS} ${wxWidgets_LIBRARIES} Threads::Threads)
endfunction()

# vlx_test(AREA SOURCES... LIBS libs... [DISPLAY] [JACK])
# One test executable per area; DISPLAY tests run under xvfb-run (test.sh starts it),
# JACK tests one at a time against the JACK server.
# Without a main() of its own the program gets the shared one (tests/support/TestMain.h).
function(vlx_test area)
  cmake_parse_arguments(ARG "DISPLAY;JACK" "" "SOURCES;LIBS" ${ARGN})
  vlx_sources_present(ok ${ARG_SOURCES})
  if(NOT ok)
    return()
  endif()
  add_executable(test_${area} ${ARG_SOURCES})
  target_link_libraries(test_${area} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock vlx_testmain vlx_testsupport)
  target_compile_definitions(test_${area} PRIVATE
    VLX_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    VLX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(props "")
  if(ARG_DISPLAY)
    list(APPEND props LABELS display)
  endif()
  # PortAudio lists every JACK client with ports as a device: tests that read the
  # device list run one at a time, so no other test's client changes it.
  if(ARG_JACK)
    list(APPEND props RESOURCE_LOCK jack)
  endif()
  if(props)
    list(PREPEND props PROPERTIES)
  endif()
  gtest_discover_tests(test_${area} DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# With VLX_FUZZ, one target builds every fuzz binary.
if(VLX_FUZZ)
  add_custom_target(vlx_fuzz_all)
endif()

# vlx_fuzz(NAME SOURCE LIBS libs... CORPUS dir)
# With clang and VLX_FUZZ, a libFuzzer binary; otherwise a corpus replayer that
# ctest runs over the seed corpus.
function(vlx_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  vlx_sources_present(ok ${ARG_SOURCE})
  if(NOT ok)
    return()
  endif()
  if(VLX_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCE})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    add_dependencies(vlx_fuzz_all fuzz_${name})
    # One pass over the seed corpus under the sanitizers; nothing is mutated.
    add_test(NAME fuzz_corpus_${name} COMMAND fuzz_${name} -runs=0 ${ARG_CORPUS})
    set_tests_properties(fuzz_corpus_${name} PROPERTIES LABELS fuzz)
  else()
    add_executable(fuzz_${name} ${ARG_SOURCE} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    add_test(NAME fuzz_replay_${name} COMMAND fuzz_${name} ${ARG_CORPUS})
  endif()
endfunction()
