# Run by the build once a test program has linked (cmake -P): asks the program for its tests and
# writes OUTPUT, a CTest file with one entry per test suite, named PREFIX.Suite. A suite whose
# name ends in _Integration starts an outside process and is labelled integration, the others unit.
# Integration suites are the long ones: with no timings of an earlier run (a fresh clone), their
# higher cost makes CTest start them first rather than leave them to run alone at the end. They
# mostly wait on the processes they start, which a loaded or two-core machine slows several-fold,
# so they get a longer limit than the unit suites. The suites that replay input in a real window
# (...Desktop_Integration) are the longest of all and start before the rest. The end-to-end walk
# (...EndToEndDesktop_Integration) drives the program started on its own, which on a saturated
# machine falls behind the input it is sent: it runs with no other suite beside it. With
# UNIT_SUITES_TOGETHER the unit suites run in one process, PREFIX.UnitSuites, which costs what its
# suites cost apart: the programs with the most suites start first. A program of many suites splits
# them among a few processes instead (PREFIX.UnitSuites.1 ...), each taking every Nth test, so that
# on many cores its unit suites do not run alone at the end.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${result})")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(unit_suites 0)
foreach(line IN LISTS lines)
  # Suite lines start in the first column: "Suite." or "Prefix/Suite.  # TypeParam = ...".
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite ${CMAKE_MATCH_1})
    set(serial FALSE)
    if(suite MATCHES "Desktop_Integration$")
      set(label integration)
      set(cost 100)
      set(timeout 900)
      if(suite MATCHES "EndToEndDesktop_Integration$")
        set(serial TRUE)
      endif()
    elseif(suite MATCHES "_Integration$")
      set(label integration)
      set(cost 10)
      set(timeout 900)
      # The keyring's own suite: in two full runs beside every other suite its private keyring
      # answered late or lost an item it had just stored, and alone it passes every time.
      if(suite STREQUAL "SecretService_Integration")
        set(serial TRUE)
      endif()
    elseif(UNIT_SUITES_TOGETHER)
      math(EXPR unit_suites "${unit_suites} + 1")
      continue()
    else()
      set(label unit)
      set(cost 1)
      set(timeout 300)
    endif()
    string(APPEND content
      "add_test([=[${PREFIX}.${suite}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${PREFIX}.${suite}]=] PROPERTIES LABELS ${label} COST ${cost} TIMEOUT ${timeout} RUN_SERIAL ${serial})\n")
  endif()
endforeach()
set(suites_a_process 40)
if(UNIT_SUITES_TOGETHER AND unit_suites GREATER suites_a_process)
  math(EXPR shards "(${unit_suites} + ${suites_a_process} - 1) / ${suites_a_process}")
  math(EXPR cost "${unit_suites} / ${shards}")
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    math(EXPR number "${shard} + 1")
    string(APPEND content
      "add_test([=[${PREFIX}.UnitSuites.${number}]=] [=[${PROGRAM}]=] [=[--gtest_filter=-*_Integration.*]=])\n"
      "set_tests_properties([=[${PREFIX}.UnitSuites.${number}]=] PROPERTIES LABELS unit COST ${cost} TIMEOUT 1800 "
      "RUN_SERIAL FALSE ENVIRONMENT [=[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}]=])\n")
  endforeach()
elseif(UNIT_SUITES_TOGETHER AND unit_suites GREATER 0)
  string(APPEND content
    "add_test([=[${PREFIX}.UnitSuites]=] [=[${PROGRAM}]=] [=[--gtest_filter=-*_Integration.*]=])\n"
    "set_tests_properties([=[${PREFIX}.UnitSuites]=] PROPERTIES LABELS unit COST ${unit_suites} TIMEOUT 1800 RUN_SERIAL FALSE)\n")
endif()
file(WRITE ${OUTPUT} "${content}")
