# One static library per subsystem or platform framework. Sources are every .cpp in the
# listed folders except the *_test.cpp files, which make up the subsystem's test program.
include(GoogleTest)

function(vornix_collect_sources out_sources out_tests)
  set(sources)
  set(tests)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    foreach(file IN LISTS found)
      if(file MATCHES "_test\\.cpp$")
        list(APPEND tests ${file})
      elseif(NOT file MATCHES "_fuzz\\.cpp$")
        list(APPEND sources ${file})
      endif()
    endforeach()
  endforeach()
  set(${out_sources} ${sources} PARENT_SCOPE)
  set(${out_tests} ${tests} PARENT_SCOPE)
endfunction()

# vornix_library(NAME DIRS dir... LINKS lib... [TEST_LINKS lib...] [TEST_LABEL unit|integration])
function(vornix_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS;TEST_LINKS" ${ARGN})
  vornix_collect_sources(sources tests ${ARG_DIRS})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  if(VORNIX_TESTS AND tests)
    add_executable(${name}_tests ${tests}
      ${PROJECT_SOURCE_DIR}/platform/Foundation/TestSupport/PrivateApplicationContainer.cpp)
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_LINKS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE VORNIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Tests whose name ends in _Integration start an outside process (a tool, a server, python3).
    gtest_discover_tests(${name}_tests
      TEST_FILTER "-*_Integration*"
      PROPERTIES LABELS unit
      DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${name}_tests
      TEST_FILTER "*_Integration*"
      TEST_SUFFIX " [integration]"
      PROPERTIES LABELS integration
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
