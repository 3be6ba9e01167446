# Fails, naming each line, where a file of the portable core includes an operating-system
# or toolkit header or one of the layers beside the core: those belong in src/lib/posix
# and src/lib/linux, so that a port adds files instead of changing the core.
#   cmake -DCORE_DIR=src/lib/core -P core_stays_portable.cmake

set(forbidden_includes unistd.h fcntl.h dirent.h spawn.h malloc.h sys/ linux/ gtk/ gdk/ glib webkit2/ posix/)

list(JOIN forbidden_includes "|" alternatives)
string(REPLACE "." "\\." alternatives "${alternatives}")
set(forbidden "^[ \t]*#[ \t]*include[ \t]*[<\"](${alternatives})")

file(GLOB core_files ${CORE_DIR}/*.h ${CORE_DIR}/*.cpp)
if(NOT core_files)
  message(FATAL_ERROR "no core files in ${CORE_DIR}")
endif()
set(found "")
foreach(core_file IN LISTS core_files)
  file(STRINGS ${core_file} include_lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS include_lines)
    if(line MATCHES "${forbidden}")
      get_filename_component(name ${core_file} NAME)
      list(APPEND found "  ${name}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "the portable core includes system or layer headers:\n${report}")
endif()
