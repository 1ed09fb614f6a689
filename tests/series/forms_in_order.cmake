# Read by CTest after the tests of series_tests are listed. The differential
# tests run once for each fast form of the table (EachForm/Suite.Test/form,
# in the table's order): the run of the last form listed, the split form,
# which every build with the fast loops runs, goes first and keeps the
# reference loops' outcomes for the runs of the other forms.
foreach(test IN LISTS series_tests_TESTS)
  if(test MATCHES "^(EachForm/[A-Za-z]+\\.[A-Za-z]+)/[A-Za-z0-9_]+$")
    string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
    list(APPEND runs_of_${key} "${test}")
    list(APPEND tests_with_forms "${key}")
  endif()
endforeach()
if(tests_with_forms)
  list(REMOVE_DUPLICATES tests_with_forms)
endif()
foreach(key IN LISTS tests_with_forms)
  list(POP_BACK runs_of_${key} first_run)
  foreach(test IN LISTS runs_of_${key})
    set_tests_properties("${test}" PROPERTIES DEPENDS "${first_run}")
  endforeach()
endforeach()
