# Puts the scripts into the page template: cmake -DTEMPLATE=... -DPAGE_SCRIPT=...
# -DWORKER_SCRIPT=... -DOUTPUT=... -P assemble_page.cmake
file(READ "${TEMPLATE}" page)
foreach(part PAGE_SCRIPT WORKER_SCRIPT)
  file(READ "${${part}}" text)
  # Inside a script element the HTML parser looks only for these.
  string(TOLOWER "${text}" lower)
  foreach(mark "</script" "<!--")
    string(FIND "${lower}" "${mark}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${${part}} contains ${mark}: it cannot go into a script element")
    endif()
  endforeach()
  string(REPLACE "@${part}@" "${text}" page "${page}")
endforeach()
file(WRITE "${OUTPUT}" "${page}")
