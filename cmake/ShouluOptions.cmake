# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
if(SHOULU_WERROR)
  add_compile_options(-Werror)
endif()

if(SHOULU_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
elseif(NOT SHOULU_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "SHOULU_DEBUG_INFO must be full or lines")
endif()

# The sanitizer builds compile at -O1, the level the sanitizers are made for: the checks are the
# same, and the instrumented code compiles about a third faster than at -O2.
if(NOT SHOULU_SANITIZE STREQUAL "")
  add_compile_options($<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endif()
if(SHOULU_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(SHOULU_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT SHOULU_SANITIZE STREQUAL "")
  message(FATAL_ERROR "SHOULU_SANITIZE must be empty, address or thread")
endif()
# The instrumentation leaves GCC's flow analysis guessing: it reports "may be used
# uninitialized" inside the standard library's regex and optional<string>, code the normal
# build compiles without that warning. The normal build keeps it.
if(NOT SHOULU_SANITIZE STREQUAL "" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()

# The standard headers most of the layers' files include, parsed once into a precompiled header
# every layer library reuses: parsing them was about a third of a typical file's compile time.
# Built by an empty library of its own, compiled as the layers are (-fPIC, and -pthread, which
# the drawing libraries' flags give some of them: the header is only taken where the macros it
# saw are the same).
set(SHOULU_LAYER_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <functional> <map> <memory> <mutex> <optional> <span> <stop_token> <string> <string_view>
    <thread> <utility> <vector>)

# A library target for one layer: shoulu_layer(NAME name SOURCES ... PUBLIC_LIBS ... PRIVATE_LIBS ...)
# Headers are included by their path from the source root, e.g. "platform/os/window.h".
function(shoulu_layer)
  cmake_parse_arguments(L "" "NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT TARGET shoulu_layer_pch)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/shoulu_layer_pch.cpp CONTENT "")
    add_library(shoulu_layer_pch OBJECT ${PROJECT_BINARY_DIR}/shoulu_layer_pch.cpp)
    target_compile_options(shoulu_layer_pch PRIVATE -pthread)
    target_precompile_headers(shoulu_layer_pch PRIVATE ${SHOULU_LAYER_PCH_HEADERS})
  endif()
  add_library(${L_NAME} STATIC ${L_SOURCES})
  target_compile_options(${L_NAME} PRIVATE -pthread)
  target_precompile_headers(${L_NAME} REUSE_FROM shoulu_layer_pch)
  target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${L_NAME} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# mold links the many test programs several times faster than the system's linker; used when
# the compiler can reach it (tools/packages.txt installs it).
include(CheckLinkerFlag)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")  # mold makes no Windows programs
  check_linker_flag(CXX -fuse-ld=mold SHOULU_LINKER_MOLD)
endif()
if(SHOULU_LINKER_MOLD)
  add_link_options(-fuse-ld=mold)
endif()
