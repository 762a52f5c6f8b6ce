# bm_text_lines(<file> <out>): the file's lines as a CMake list, one element
# a line. The characters CMake's lists give a meaning (";", "\\", brackets)
# stand in no name or include the checks look for, so they are replaced
# first.
function(bm_text_lines file out)
  file(READ "${file}" content)
  string(REGEX REPLACE "[;\\\\[]" "_" content "${content}")
  string(REPLACE "]" "_" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# bm_objdump_lines(<objdump> <binary> <out>): `objdump -p` of the binary, a
# list element a line (its ";" read as ","); stops the check when it fails.
function(bm_objdump_lines objdump binary out)
  execute_process(COMMAND ${objdump} -p ${binary}
                  OUTPUT_VARIABLE dump RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${objdump} -p ${binary} failed: ${errors}")
  endif()
  string(REPLACE ";" "," dump "${dump}")
  string(REPLACE "\n" ";" lines "${dump}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
