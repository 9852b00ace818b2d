# Helpers shared by every folder's CMakeLists: warnings, sanitizers, and the
# places where programs and tests land.

set(DVANAST_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(DVANAST_TEST_DIR ${CMAKE_BINARY_DIR}/tests)

add_library(dvanast_options INTERFACE)
target_compile_options(dvanast_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(DVANAST_WERROR)
  target_compile_options(dvanast_options INTERFACE -Werror)
endif()
# A compiler whose C++ library has no working <source_location> (clang 14
# with the system's library in the fuzzing build, emscripten 3.1.6 in the
# web page's build) gets ours first on the include path.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <source_location>
int main() { return static_cast<int>(std::source_location::current().line()); }"
  DVANAST_HAS_SOURCE_LOCATION)
if(NOT DVANAST_HAS_SOURCE_LOCATION)
  target_include_directories(dvanast_options SYSTEM BEFORE INTERFACE ${CMAKE_CURRENT_LIST_DIR}/fill)
endif()
if(DVANAST_SANITIZE)
  target_compile_options(dvanast_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(dvanast_options INTERFACE -fsanitize=address,undefined)
endif()

# dvanast_library(NAME SOURCES... [LIBS ...])
function(dvanast_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC dvanast_options ${ARG_LIBS})
endfunction()

# dvanast_program(NAME SOURCES... [LIBS ...]): one of the twelve programs, in build/bin.
# The C++ runtime is linked in, so that a program loads and relocates only
# what it uses: a text program starts in about the time of a plain C
# program and keeps under 3 MiB (docs/performance.md). The sanitizer and
# fuzzing builds keep the shared runtime their checks expect.
function(dvanast_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE dvanast_options ${ARG_LIBS})
  if(NOT DVANAST_SANITIZE AND NOT DVANAST_FUZZ AND NOT EMSCRIPTEN)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DVANAST_BIN_DIR})
endfunction()

# Test code (the tests, and the libraries and tools that only tests use) is
# compiled for a short build: -Og, which costs no more to compile than no
# optimisation but runs the tests' own loops (pixel sets, files read back)
# several times faster, and line tables only, which still name the file and
# line of a failure or a sanitizer's report. Optimising and describing the
# GoogleTest-heavy test sources fully took four fifths of a build. The
# programs and every library they are made of keep the build type's flags,
# so the tests check the code as users get it. Set the variable empty to
# compile tests as the rest.
set(DVANAST_TEST_COMPILE_OPTIONS -Og -g1 CACHE STRING "Compiler options for test code, after the build type's")

# GoogleTest and the standard headers most tests include, compiled once for
# all of them: each test source otherwise parses them anew. _REENTRANT is
# defined as SDL2's flags (and -pthread) define it for their users, so that
# the one precompiled header fits every test.
if(DVANAST_TESTS)
  add_library(dvanast_test_headers OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_headers.cpp)
  target_link_libraries(dvanast_test_headers PRIVATE dvanast_options GTest::gtest)
  target_compile_options(dvanast_test_headers PRIVATE ${DVANAST_TEST_COMPILE_OPTIONS})
  target_compile_definitions(dvanast_test_headers PRIVATE _REENTRANT)
  target_precompile_headers(dvanast_test_headers PRIVATE
    <gtest/gtest.h> <algorithm> <array> <chrono> <cstdio> <filesystem> <fstream> <functional>
    <map> <optional> <set> <sstream> <string> <thread> <vector>)
endif()

# dvanast_test_code(TARGET [PRECOMPILED]): compiles TARGET's own sources as
# test code; PRECOMPILED: it includes GoogleTest, and takes the headers
# precompiled above.
function(dvanast_test_code target)
  cmake_parse_arguments(ARG "PRECOMPILED" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${DVANAST_TEST_COMPILE_OPTIONS})
  target_compile_definitions(${target} PRIVATE _REENTRANT)
  if(ARG_PRECOMPILED)
    target_precompile_headers(${target} REUSE_FROM dvanast_test_headers)
  endif()
endfunction()

# dvanast_test(NAME SOURCES... [LIBS ...] [LABELS ...]): a GoogleTest executable
# in build/tests, registered with CTest. Tests run in their own scratch folder.
function(dvanast_test name)
  if(NOT DVANAST_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE dvanast_options ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    DVANAST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    DVANAST_BIN_DIR="${DVANAST_BIN_DIR}")
  dvanast_test_code(${name} PRECOMPILED)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DVANAST_TEST_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600)
endfunction()

# dvanast_folder_tests(LIBS ... [LABELS ...]): every *_test.cpp of the calling
# folder becomes a test executable of that name, linked with LIBS.
function(dvanast_folder_tests)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    dvanast_test(${n} SOURCES ${t} LIBS ${ARG_LIBS} LABELS ${ARG_LABELS})
  endforeach()
endfunction()

# dvanast_folder_sources(VAR): the folder's *.cpp that are not tests,
# benchmarks, fuzz targets or a program's main.
function(dvanast_folder_sources var)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|_bench|_fuzz|_main|/main)\\.cpp$")
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
