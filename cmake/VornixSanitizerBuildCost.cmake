# The test builds compile and link every library into some sixty test programs, fuzzers and
# class registration checks; most of their cost was debug information and the linker.
# - Line tables only: the sanitizers' stack traces keep file, line and function; the debugger's
#   type and variable records, the bulk of each object, are left out.
# - lld links the whole archives of a test program several times faster than the default linker.
# - Each suite is a process of its own. A position-independent program of this size spends about
#   half its start in the loader, relocating its data, and in the page faults of those writes; the
#   tests are linked at a fixed address instead (ThreadSanitizer's program, one process for its few
#   suites, keeps the default).
# The release-flags build of the unit suites (release-tests) takes lld and the fixed address too;
# the optimised builds without tests (release, bench) keep the toolchain's defaults.
if(NOT (VORNIX_SANITIZE OR VORNIX_THREAD_SANITIZER OR VORNIX_TESTS)
   OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  return()
endif()
# The release-flags build goes without: it has no debug information to trim.
if(VORNIX_SANITIZE OR VORNIX_THREAD_SANITIZER)
  add_compile_options(-gline-tables-only)
endif()
if(VORNIX_TESTS)
  add_link_options(-no-pie)
endif()
find_program(VORNIX_LLD ld.lld)
if(VORNIX_LLD)
  add_link_options(-fuse-ld=lld)
endif()
