# The sanitizer builds compile and link every library into some sixty test programs, fuzzers and
# class registration checks; most of their cost was debug information and the linker.
# - Line tables only: the sanitizers' stack traces keep file, line and function; the debugger's
#   type and variable records, the bulk of each object, are left out.
# - lld links the whole archives of a test program several times faster than the default linker.
# - Each suite is a process of its own. A position-independent program of this size spends about
#   half its start in the loader, relocating its data, and in the page faults of those writes; the
#   tests are linked at a fixed address instead (ThreadSanitizer's program, one process for its few
#   suites, keeps the default).
if(NOT (VORNIX_SANITIZE OR VORNIX_THREAD_SANITIZER OR VORNIX_UNDEFINED_SANITIZER)
   OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  return()
endif()
# The release-flags build with UndefinedBehaviorSanitizer alone goes without: its reports name
# the file, line and column without debug information, and the release flags have none.
if(VORNIX_SANITIZE OR VORNIX_THREAD_SANITIZER)
  add_compile_options(-gline-tables-only)
endif()
if(VORNIX_SANITIZE OR VORNIX_UNDEFINED_SANITIZER)
  add_link_options(-no-pie)
endif()
find_program(VORNIX_LLD ld.lld)
if(VORNIX_LLD)
  add_link_options(-fuse-ld=lld)
endif()
