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
