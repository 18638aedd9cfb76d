# The Windows build: the layers ported so far and their tests, which run under wine.
# Programs are linked statically, so wine needs none of the compiler's DLLs.
add_link_options(-static)
find_package(Threads REQUIRED)
enable_testing()

set(SHOULU_WINDOWS_LAYERS platform/unicode platform/text platform/os web)
foreach(layer IN LISTS SHOULU_WINDOWS_LAYERS)
  add_subdirectory(${layer})
endforeach()
add_test(NAME emulator_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
set_tests_properties(emulator_prefix PROPERTIES ENVIRONMENT "${SHOULU_EMULATOR_ENVIRONMENT}"
                                                FIXTURES_SETUP emulator_prefix TIMEOUT 120)
foreach(layer IN LISTS SHOULU_WINDOWS_LAYERS)
  add_subdirectory(tests/${layer})
endforeach()

