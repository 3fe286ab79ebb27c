# Helpers that every area's CMakeLists uses, so tests, benchmarks and fuzzers
# are declared the same way everywhere.

# ostrel_add_core_library(<area> SOURCES ... [LIBS ...])
# Builds ostrel_<area>, a static part of the Qt-free core.
function(ostrel_add_core_library area)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(ostrel_${area} STATIC ${ARG_SOURCES})
  target_include_directories(ostrel_${area} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(ostrel_${area} PUBLIC Threads::Threads ${ARG_LIBS}
                        PRIVATE ostrel_warnings)
  set_property(GLOBAL APPEND PROPERTY OSTREL_CORE_PARTS ostrel_${area})
endfunction()

# ostrel_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# A GoogleTest executable whose cases CTest lists one by one.
function(ostrel_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                        ostrel_warnings)
  target_compile_definitions(${name} PRIVATE
    OSTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" OSTREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Tests never reach the desktop keyring of the person running them.
  set(properties TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT
      "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/ostrel-tests-have-no-bus")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()

# ostrel_add_bench(<name> SOURCES ... [LIBS ...])
function(ostrel_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark ostrel_warnings)
  target_compile_definitions(${name} PRIVATE OSTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# ostrel_add_fuzzer(<name> SOURCES ... [LIBS ...])
# Executables land in <build>/fuzz/ where the CI script runs each one briefly.
function(ostrel_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ostrel_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()

# Calls add_subdirectory for each listed folder that exists, so areas can land
# one at a time.
function(ostrel_add_areas)
  foreach(area ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()
