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

# vornix_link_libraries(TARGET PUBLIC|PRIVATE lib...)
# Our libraries register their classes, property tables and class operations from static
# initialisers. A linker pulls an archive member only for a symbol someone refers to, so a class
# named only in a model file or an archive would be missing; every vornix_* library is therefore
# linked whole. Use this wherever a library, program, test, fuzzer or benchmark links one, and
# name a library before the libraries it stands on: a whole archive that the linker meets twice
# defines everything twice.
function(vornix_link_libraries target scope)
  set(items)
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^vornix_")
      list(APPEND items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    else()
      list(APPEND items ${lib})
    endif()
  endforeach()
  target_link_libraries(${target} ${scope} ${items})
endfunction()

# Registers a test program with CTest as one entry per test suite, not one per test: each entry
# is one process, and under AddressSanitizer starting a process costs more than most tests. The
# suites are listed by the program itself once it has linked (VornixListTestSuites.cmake). A
# program whose target has the property VORNIX_UNIT_SUITES_IN_ONE_PROCESS runs its unit suites as
# one entry instead, one after the other in one process: one start instead of dozens, and a
# check that no suite leaves behind what breaks another. The libraries' test programs have it
# unless they turn it off.
function(vornix_add_test_suites target)
  string(REGEX REPLACE "^vornix_(.*)_tests$" "\\1" prefix ${target})
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D PREFIX=${prefix} -D OUTPUT=${suites}
            -D UNIT_SUITES_TOGETHER=$<BOOL:$<TARGET_PROPERTY:${target},VORNIX_UNIT_SUITES_IN_ONE_PROCESS>>
            -P ${PROJECT_SOURCE_DIR}/cmake/VornixListTestSuites.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  # Before the program is built there is nothing to list: say so rather than run no test.
  file(WRITE ${include}
    "if(EXISTS [=[${suites}]=])\n"
    "  include([=[${suites}]=])\n"
    "else()\n"
    "  add_test([=[${target}_NOT_BUILT]=] [=[${target}_NOT_BUILT]=])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# A global whose initial value is worked out while the program loads is made in an order across
# files that no one chooses, and an optimized build chooses differently from a debug one: one
# that reads another file's global may find it not yet made. The libraries' globals are
# therefore constant-initialized (NS() constants and tables of them) or made on first use
# (function-local statics); clang reports any other, except the registrations with the runtime
# (VORN_LOAD_TIME_REGISTRATION). GCC has no such check: the clang builds keep the rule.
function(vornix_refuse_global_constructors target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wglobal-constructors)
  endif()
endfunction()

# vornix_drop_integration_test_files(OUT file...): the test files that define some suite besides
# the integration ones (a suite whose name ends in _Integration), for a build that runs the unit
# suites alone. A file whose tests could not be told apart is kept.
function(vornix_drop_integration_test_files out)
  set(kept)
  foreach(file IN LISTS ARGN)
    file(STRINGS ${file} definitions REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    set(suites)
    foreach(definition IN LISTS definitions)
      if(definition MATCHES "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\( *([A-Za-z0-9_]+) *,")
        list(APPEND suites ${CMAKE_MATCH_2})
      else()
        list(APPEND suites "?")
      endif()
    endforeach()
    set(unit_suites ${suites})
    list(FILTER unit_suites EXCLUDE REGEX "_Integration$")
    if(unit_suites OR NOT suites)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# vornix_library(NAME DIRS dir... LINKS lib... [TEST_LINKS lib...] [THREADED_TESTS file...]
#                [PRECOMPILED header...])
# THREADED_TESTS names the test files, relative to the library's folder, whose tests start
# threads; the tsan preset builds them alone into one ThreadSanitizer program.
# PRECOMPILED names headers, relative to the source root, that most of the library's sources
# (and its tests) include: they join the precompiled header of the library and of its tests.
function(vornix_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS;TEST_LINKS;THREADED_TESTS;PRECOMPILED" ${ARGN})
  list(TRANSFORM ARG_PRECOMPILED PREPEND ${PROJECT_SOURCE_DIR}/)
  vornix_collect_sources(sources tests ${ARG_DIRS})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  vornix_refuse_global_constructors(${name})
  vornix_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set_property(GLOBAL PROPERTY VORNIX_LINKS_${name} ${ARG_LINKS})
  set_property(GLOBAL APPEND PROPERTY VORNIX_LIBRARIES ${name})
  vornix_precompile_headers(${name} ${ARG_PRECOMPILED})
  vornix_compile_sources_together(${name})
  if(VORNIX_THREAD_SANITIZER AND ARG_THREADED_TESTS)
    list(TRANSFORM ARG_THREADED_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_property(GLOBAL APPEND PROPERTY VORNIX_THREADED_TEST_SOURCES ${ARG_THREADED_TESTS})
    set_property(GLOBAL APPEND PROPERTY VORNIX_THREADED_TEST_LIBRARIES ${name} ${ARG_TEST_LINKS})
  endif()
  if(NOT VORNIX_TESTS OR NOT tests)
    return()
  endif()
  # The registration check is a unit test, made whether or not the unit suites leave any test file.
  vornix_class_registration_test(${name} ${sources})
  if(NOT VORNIX_INTEGRATION_TESTS)
    vornix_drop_integration_test_files(tests ${tests})
  endif()
  if(tests)
    add_executable(${name}_tests ${tests}
      ${PROJECT_SOURCE_DIR}/platform/Foundation/TestSupport/PrivateApplicationContainer.cpp)
    vornix_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_LINKS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE VORNIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    vornix_precompile_headers(${name}_tests <gtest/gtest.h> ${ARG_PRECOMPILED})
    vornix_skip_fuzzer_coverage(${name}_tests)
    vornix_unoptimised_test_code(${name}_tests)
    set_property(TARGET ${name}_tests PROPERTY VORNIX_UNIT_SUITES_IN_ONE_PROCESS ON)
    vornix_add_test_suites(${name}_tests)
    vornix_compile_test_files_together(${name}_tests)
    add_dependencies(vornix_unit_test_programs ${name}_tests)
  endif()
endfunction()

# A program that links the library alone and refers to none of its classes, and finds each class
# that the library's sources define by name: proof that registration does not depend on what the
# linker happens to keep.
function(vornix_class_registration_test name)
  set(classes)
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} definitions REGEX "^VORN_DEFINE_CLASS\\(")
    foreach(definition IN LISTS definitions)
      string(REGEX REPLACE "^VORN_DEFINE_CLASS\\(([A-Za-z0-9_]+),.*$" "\\1" class "${definition}")
      list(APPEND classes ${class})
    endforeach()
  endforeach()
  if(NOT classes OR NOT VORNIX_CLASS_REGISTRATION_CHECKS)
    return()
  endif()
  list(JOIN classes "," joined)
  # The check is the same code for every library, compiled once; each program gets its list of
  # classes when it runs.
  if(NOT TARGET vornix_class_registration_check)
    add_library(vornix_class_registration_check OBJECT
      ${PROJECT_SOURCE_DIR}/platform/Foundation/TestSupport/ClassRegistration_check.cpp)
    target_include_directories(vornix_class_registration_check PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vornix_class_registration_check PRIVATE GTest::gtest)
    vornix_skip_fuzzer_coverage(vornix_class_registration_check)
    vornix_unoptimised_test_code(vornix_class_registration_check)
  endif()
  set(target ${name}_class_registration)
  add_executable(${target} $<TARGET_OBJECTS:vornix_class_registration_check>)
  vornix_link_libraries(${target} PRIVATE ${name} GTest::gtest GTest::gtest_main)
  string(REGEX REPLACE "^vornix_" "" prefix ${name})
  add_dependencies(vornix_unit_test_programs ${target})
  add_test(NAME ${prefix}.ClassRegistration COMMAND ${target})
  set_tests_properties(${prefix}.ClassRegistration PROPERTIES LABELS unit
    ENVIRONMENT "VORNIX_DEFINED_CLASSES=${joined}")
endfunction()

# The fuzzers need coverage counters in the libraries they link, so the test build compiles
# everything with them; a test program's own sources are never fuzzed and skip them.
function(vornix_skip_fuzzer_coverage target)
  if(VORNIX_FUZZERS)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# The libraries that no fuzzer links lose the coverage counters and comparison hooks too: only the
# test programs would run them, slower. Called once every fuzzer is defined (fuzz/).
function(vornix_skip_coverage_of_unfuzzed_libraries)
  get_property(pending GLOBAL PROPERTY VORNIX_FUZZED_LIBRARIES)
  set(fuzzed)
  while(pending)
    list(POP_FRONT pending library)
    if(library IN_LIST fuzzed)
      continue()
    endif()
    list(APPEND fuzzed ${library})
    get_property(links GLOBAL PROPERTY VORNIX_LINKS_${library})
    list(FILTER links INCLUDE REGEX "^vornix_")
    list(APPEND pending ${links})
  endwhile()
  get_property(libraries GLOBAL PROPERTY VORNIX_LIBRARIES)
  foreach(library IN LISTS libraries)
    if(NOT library IN_LIST fuzzed)
      vornix_skip_fuzzer_coverage(${library})
    endif()
  endforeach()
endfunction()

# An optimised build of the tests (release-tests) is there to run the libraries as they are built
# for people; the test programs' own code is not among them, and optimising its expanded test
# macros more than doubled what the build of a test file costs. It is built unoptimised, whatever
# the build type; the libraries keep their flags.
function(vornix_unoptimised_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# A test file's own code is small beside what it instantiates from the headers (the test macros,
# the platform's templates), so compiling test files eight to a unit costs about a third of
# compiling them one by one. The files of a unit share one translation unit: the names a test file
# keeps to itself (its anonymous namespace) must differ from those of the other test files of its
# program, which the compiler reports as a redefinition or an ambiguous call when they do not.
function(vornix_compile_test_files_together target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# A library's sources likewise, eight to a unit: what the headers instantiate is compiled once per
# unit instead of once per file. The same rule holds for the names a source keeps to itself
# (anonymous namespace, static): they must differ from those of the other sources of its library.
# GCC takes a source included into its unit for a header, and warns of a class there whose members
# use that source's anonymous namespace, which is sound in a source of its own.
function(vornix_compile_sources_together target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The headers nearly every source includes, parsed once instead of once per file: the standard
# library's containers and the platform's base classes, then the target's own. They are given to
# the target once every target is defined (vornix_share_precompiled_headers).
function(vornix_precompile_headers target)
  set_property(TARGET ${target} PROPERTY VORNIX_PRECOMPILED_HEADERS
    <algorithm> <atomic> <functional> <map> <memory> <mutex> <string> <string_view> <vector>
    "${PROJECT_SOURCE_DIR}/platform/Foundation/Foundation.h"
    ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VORNIX_PRECOMPILING_TARGETS ${target})
endfunction()

# The definitions a target's own sources are compiled with; an empty list for none.
function(vornix_target_definitions out target)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(NOT definitions)
    set(definitions)
  endif()
  set(${out} ${definitions} PARENT_SCOPE)
endfunction()

# Most libraries precompile the same headers with the same flags, and so do most test programs:
# compiled once a target, the same header was parsed some seventy times a build. Targets whose
# list of headers and own compile options are the same share one precompiled header, made by the
# one among them with the fewest definitions; a target reuses it only when it defines each of
# those the same way (clang refuses a header made under another definition), and makes its own
# otherwise. Called once every target is defined, as the fuzzers change the libraries' options.
function(vornix_share_precompiled_headers)
  get_property(targets GLOBAL PROPERTY VORNIX_PRECOMPILING_TARGETS)
  set(groups)
  foreach(target IN LISTS targets)
    get_target_property(headers ${target} VORNIX_PRECOMPILED_HEADERS)
    get_target_property(options ${target} COMPILE_OPTIONS)
    string(MD5 group "${headers}|${options}")
    list(APPEND groups ${group})
    set_property(GLOBAL APPEND PROPERTY VORNIX_PRECOMPILED_GROUP_${group} ${target})
  endforeach()
  list(REMOVE_DUPLICATES groups)
  foreach(group IN LISTS groups)
    get_property(members GLOBAL PROPERTY VORNIX_PRECOMPILED_GROUP_${group})
    set(maker)
    set(fewest)
    foreach(target IN LISTS members)
      vornix_target_definitions(definitions ${target})
      list(LENGTH definitions count)
      if(NOT maker OR count LESS fewest)
        set(maker ${target})
        set(fewest ${count})
      endif()
    endforeach()
    get_target_property(headers ${maker} VORNIX_PRECOMPILED_HEADERS)
    target_precompile_headers(${maker} PRIVATE ${headers})
    vornix_target_definitions(made_under ${maker})
    list(REMOVE_ITEM members ${maker})
    foreach(target IN LISTS members)
      vornix_target_definitions(definitions ${target})
      set(missing ${made_under})
      if(missing AND definitions)
        list(REMOVE_ITEM missing ${definitions})
      endif()
      if(missing)
        target_precompile_headers(${target} PRIVATE ${headers})
      else()
        target_precompile_headers(${target} REUSE_FROM ${maker})
      endif()
    endforeach()
  endforeach()
endfunction()

# The tsan preset's one program: the test files that libraries list as THREADED_TESTS, linked
# with those libraries and built with ThreadSanitizer; suites that start an outside process are
# left out when it runs.
function(vornix_threaded_tests)
  get_property(sources GLOBAL PROPERTY VORNIX_THREADED_TEST_SOURCES)
  get_property(libraries GLOBAL PROPERTY VORNIX_THREADED_TEST_LIBRARIES)
  list(REMOVE_DUPLICATES libraries)
  # Name only the libraries that none of the others stands on: the rest come with them, once and
  # in order, where naming them here too would put one whole archive on the line twice.
  set(beneath)
  set(pending ${libraries})
  while(pending)
    list(POP_FRONT pending library)
    get_property(links GLOBAL PROPERTY VORNIX_LINKS_${library})
    list(FILTER links INCLUDE REGEX "^vornix_")
    foreach(link IN LISTS links)
      if(NOT link IN_LIST beneath)
        list(APPEND beneath ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  if(beneath)
    list(REMOVE_ITEM libraries ${beneath})
  endif()
  add_executable(vornix_threaded_tests ${sources}
    ${PROJECT_SOURCE_DIR}/platform/Foundation/TestSupport/PrivateApplicationContainer.cpp)
  vornix_link_libraries(vornix_threaded_tests PRIVATE ${libraries} GTest::gtest GTest::gtest_main)
  target_compile_definitions(vornix_threaded_tests PRIVATE VORNIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  vornix_precompile_headers(vornix_threaded_tests <gtest/gtest.h>)
  vornix_add_test_suites(vornix_threaded_tests)
endfunction()
