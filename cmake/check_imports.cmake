# Checks the import table of the shipped plug-in: exactly the host's eight
# functions, by their MSVC-decorated names, from ScriptHookRDR2.dll, and
# otherwise only DLLs that every Windows has (no MinGW runtime DLLs). Its
# clocks are read through the two imports that the stand-in host points at
# the game clock (sim/standin/import_redirect.h, kClockImports: keep both
# lists in step) and through no other clock function, which the Wine tests
# would leave running in real time.
#   cmake -DOBJDUMP=<objdump> -DBINARY=<Brindlemoor.asi> -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT OBJDUMP OR NOT BINARY)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=... -DBINARY=... -P check_imports.cmake")
endif()

set(expected_host_imports
  "?scriptRegister@@YAXPEAUHINSTANCE__@@P6AXXZ@Z"
  "?scriptUnregister@@YAXPEAUHINSTANCE__@@@Z"
  "?keyboardHandlerRegister@@YAXP6AXKGEHHHH@Z@Z"
  "?keyboardHandlerUnregister@@YAXP6AXKGEHHHH@Z@Z"
  "?nativeInit@@YAX_K@Z"
  "?nativePush64@@YAX_K@Z"
  "?nativeCall@@YAPEA_KXZ"
  "?scriptWait@@YAXK@Z")
# DLL!function, the DLL name as the import table spells it.
set(expected_clock_imports "KERNEL32.dll!GetTickCount64" "msvcrt.dll!_time64")
# Every other function of Windows' DLLs and of the C library that reads a
# clock, compared in lower case.
set(other_clock_functions
  gettickcount querytickcount queryperformancecounter queryinterrupttime
  queryinterrupttimeprecise queryunbiasedinterrupttime queryunbiasedinterrupttimeprecise
  getsystemtime getlocaltime getsystemtimeasfiletime getsystemtimepreciseasfiletime
  ntquerysystemtime ntqueryperformancecounter rtlquerysystemtime timegettime
  time _time32 _time64 _ftime _ftime32 _ftime64 _ftime_s _ftime32_s _ftime64_s
  clock _getsystime _strtime _strtime_s _strdate _strdate_s _wstrtime _wstrtime_s
  _wstrdate _wstrdate_s timespec_get _timespec32_get _timespec64_get)
# Windows' own DLLs, compared in lower case.
set(system_dll_regex "^(kernel32|msvcrt|ucrtbase|ntdll|user32|advapi32|shell32|ole32|ws2_32|api-ms-win-[a-z0-9-]+)\\.dll$")

include("${CMAKE_CURRENT_LIST_DIR}/text_lines.cmake")
bm_objdump_lines(${OBJDUMP} ${BINARY} lines)
set(dlls "")
set(host_imports "")
set(system_imports "")
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "DLL Name: (.+)$")
    set(current "${CMAKE_MATCH_1}")
    list(APPEND dlls "${current}")
  elseif(line MATCHES "^The ")
    set(current "")
  elseif(current AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([^ ]+)$")
    if(current STREQUAL "ScriptHookRDR2.dll")
      list(APPEND host_imports "${CMAKE_MATCH_1}")
    else()
      list(APPEND system_imports "${current}!${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()

set(failures "")
if(NOT "ScriptHookRDR2.dll" IN_LIST dlls)
  list(APPEND failures "nothing is imported from ScriptHookRDR2.dll")
endif()
foreach(name IN LISTS expected_host_imports)
  if(NOT name IN_LIST host_imports)
    list(APPEND failures "ScriptHookRDR2.dll import missing: ${name}")
  endif()
endforeach()
foreach(name IN LISTS host_imports)
  if(NOT name IN_LIST expected_host_imports)
    list(APPEND failures "unexpected ScriptHookRDR2.dll import: ${name}")
  endif()
endforeach()
foreach(dll IN LISTS dlls)
  string(TOLOWER "${dll}" lower)
  if(NOT dll STREQUAL "ScriptHookRDR2.dll" AND NOT lower MATCHES "${system_dll_regex}")
    list(APPEND failures "imports ${dll}, which is not a Windows system DLL")
  endif()
endforeach()

foreach(name IN LISTS expected_clock_imports)
  if(NOT name IN_LIST system_imports)
    list(APPEND failures "clock import missing: ${name} (the stand-in host points it at the game clock)")
  endif()
endforeach()
foreach(import IN LISTS system_imports)
  string(REGEX REPLACE "^.*!" "" function "${import}")
  string(TOLOWER "${function}" lower)
  if(lower IN_LIST other_clock_functions AND NOT import IN_LIST expected_clock_imports)
    list(APPEND failures "reads a clock the stand-in host does not point at the game: ${import}")
  endif()
endforeach()

message(STATUS "imported DLLs: ${dlls}")
message(STATUS "clocks: ${expected_clock_imports}")
message(STATUS "from ScriptHookRDR2.dll: ${host_imports}")
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "import check of ${BINARY} failed:\n  ${text}")
endif()
