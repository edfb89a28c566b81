# The sanitizer builds compile and link every library into some sixty test programs, fuzzers and
# class registration checks; most of their cost was debug information and the linker.
# - Line tables only: the sanitizers' stack traces keep file, line and function; the debugger's
#   type and variable records, the bulk of each object, are left out.
# - lld links the whole archives of a test program several times faster than the default linker.
if(NOT (VORNIX_SANITIZE OR VORNIX_THREAD_SANITIZER OR VORNIX_UNDEFINED_SANITIZER)
   OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  return()
endif()
add_compile_options(-gline-tables-only)
find_program(VORNIX_LLD ld.lld)
if(VORNIX_LLD)
  add_link_options(-fuse-ld=lld)
endif()
