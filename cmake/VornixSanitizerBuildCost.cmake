# The sanitizer builds compile and link every library into some sixty test programs, fuzzers and
# class registration checks; most of their cost was debug information and the linker.
# - Line tables only: the sanitizers' stack traces keep file, line and function; the debugger's
#   type and variable records, the bulk of each object, are left out.
# - lld links the whole archives of a test program several times faster than the default linker.
if(NOT (VORNIX_SANITIZE OR VORNIX_THREAD_SANITIZER OR VORNIX_UNDEFINED_SANITIZER)
   OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  return()
endif()
# The release-flags build with UndefinedBehaviorSanitizer alone goes without: its reports name
# the file, line and column without debug information, and the release flags have none.
if(VORNIX_SANITIZE OR VORNIX_THREAD_SANITIZER)
  add_compile_options(-gline-tables-only)
endif()
find_program(VORNIX_LLD ld.lld)
if(VORNIX_LLD)
  add_link_options(-fuse-ld=lld)
endif()
