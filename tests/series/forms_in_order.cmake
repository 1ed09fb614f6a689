# Read by CTest after the tests of series_tests are listed: each form's run
# of a differential test after the split form's run of it, which keeps the
# reference loops' outcomes for them.
foreach(test IN LISTS series_tests_TESTS)
  if(test MATCHES "^(EachForm/[A-Za-z]+\\.[A-Za-z]+)/(fused|avx2_fma|avx512|simd128|two_lane)$")
    set_tests_properties("${test}" PROPERTIES DEPENDS "${CMAKE_MATCH_1}/split")
  endif()
endforeach()
