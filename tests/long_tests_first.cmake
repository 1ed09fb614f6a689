# Read by CTest after the tests of a test folder are listed. The tests that
# take seconds where the others take milliseconds (far longer under an
# emulator or the sanitizers) start first, so that a run on few cores does
# not end with one of them running alone. A name here that a build does not
# have is passed over.
set(long_tests
  SeparatorStreamTest.AGigabyteOfSeparatorsBeforeTheFirstNumberIsSkippedInFlatMemory
  ResumableWalkTest.LongWalkInSteps
  LongSumsTest.FastLoopsGiveTheStoredSums
  LongSumsTest.StoredSumsAreThoseOfTheReferenceLoops
  RunTest.ContinuationEndingJustPastTheLastIndexEndsWithIntegerOverflow
  ExtendedDifferentialTest.Logarithm
)
foreach(listed IN ITEMS series_tests_TESTS e2e_tests_TESTS e2e_fault_tests_TESTS extended_differential_tests_TESTS)
  foreach(test IN LISTS ${listed})
    list(FIND long_tests "${test}" found)
    if(NOT found EQUAL -1)
      set_tests_properties("${test}" PROPERTIES COST 1000)
    endif()
  endforeach()
endforeach()
