find_package(GTest REQUIRED)

# The programs of the tests labelled "threading" and what they need: all the ThreadSanitizer
# stage builds, instead of the whole project.
if(NOT TARGET threading_tests)
  add_custom_target(threading_tests)
endif()

# One GoogleTest program per tested unit:
#   shoulu_test(NAME name SOURCES ... LIBS ... [LABELS threading x11 ...] [TIMEOUT s])
# Label "threading" puts a test into the ThreadSanitizer run, "x11" marks tests that need Xvfb.
# The X11 tests share one server and move its one pointer, so they take turns.
function(shoulu_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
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
