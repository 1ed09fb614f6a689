# Renders a manual page as text for Notepad: groff's UTF-8 device without
# bold, underline, overstrike or hyphenation, with CR LF line ends and a byte order
# mark, which older Notepads need to read UTF-8.
# cmake -DGROFF=groff -DPAGE=lnseries.1 -DTEXT=lnseries.txt -P manual_text.cmake
execute_process(
  COMMAND ${GROFF} -K utf8 -man -Tutf8 -rcR=1 -rLL=78n -rHY=0 -P-cbou ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${GROFF} ${PAGE}: status ${status}: ${warnings}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE ${TEXT} "${byte_order_mark}${text}")
