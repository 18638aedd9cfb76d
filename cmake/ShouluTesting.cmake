if(CMAKE_CROSSCOMPILING)
  # No GoogleTest is packaged for the target: build Debian's sources with the project.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# The programs of the tests labelled "threading" and what they need: all the ThreadSanitizer
# stage builds, instead of the whole project.
if(NOT TARGET threading_tests)
  add_custom_target(threading_tests)
endif()

# One precompiled header for every test program: GoogleTest, GoogleMock and the standard headers
# most tests include. Parsing them took a good part of each test file's compile time. A program
# target of its own (a test program is compiled with -fPIE, a library with -fPIC, and GCC takes a
# precompiled header only with the same setting); every test is compiled with -pthread, as the
# drawing libraries' flags ask for some of them, because the header is only taken where the
# macros it saw are the same.
set(SHOULU_TEST_PCH_HEADERS
    <gtest/gtest.h> <gmock/gmock.h> <algorithm> <atomic> <chrono> <cstdint> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <string> <string_view>
    <thread> <vector>)
# A test program's own code is compiled without optimisation: optimising the many assertions took
# most of its compile time (two thirds of the whole build's), instrumented even more so in the
# sanitizer builds, and the libraries it tests keep the build's level.
function(shoulu_test_compile_options target)
  target_compile_options(${target} PRIVATE -pthread -O0)
  target_link_libraries(${target} PRIVATE GTest::gmock GTest::gtest Threads::Threads)
endfunction()

# One GoogleTest program per tested unit:
#   shoulu_test(NAME name SOURCES ... LIBS ... [LABELS threading x11 ...] [TIMEOUT s])
# Label "threading" puts a test into the ThreadSanitizer run, "x11" marks tests that need Xvfb.
# The X11 tests share one server and move its one pointer, so they take turns.
function(shoulu_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  shoulu_test_compile_options(${T_NAME})
  if(NOT TARGET shoulu_test_pch)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/shoulu_test_pch_main.cpp CONTENT "int main() {}\n")
    add_executable(shoulu_test_pch EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/shoulu_test_pch_main.cpp)
    shoulu_test_compile_options(shoulu_test_pch)
    target_precompile_headers(shoulu_test_pch PRIVATE ${SHOULU_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${T_NAME} REUSE_FROM shoulu_test_pch)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    shoulu_emulated_test(${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if("x11" IN_LIST T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK x_display)
  endif()
  if("threading" IN_LIST T_LABELS)
    add_dependencies(threading_tests ${T_NAME})
  endif()
endfunction()

# A test of the cross-compiled build runs through the emulator (wine) in a prefix inside the build
# folder, which the test "emulator_prefix" makes first: tests started together would each try to.
set(SHOULU_EMULATOR_ENVIRONMENT WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix WINEDEBUG=-all)
function(shoulu_emulated_test name)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${SHOULU_EMULATOR_ENVIRONMENT}"
                                          FIXTURES_REQUIRED emulator_prefix)
endfunction()
