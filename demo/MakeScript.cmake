# UTF-8 story text with LF line ends -> Shift_JIS with CR LF line ends.
execute_process(COMMAND iconv -f UTF-8 -t CP932 ${IN} OUTPUT_VARIABLE sjis RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "iconv could not convert ${IN}")
endif()
string(REPLACE "\n" "\r\n" sjis "${sjis}")
file(WRITE ${OUT} "${sjis}")
