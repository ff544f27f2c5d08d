# Compiles every source and header of one window-free folder (not its subfolders) with the
# host compiler, _WIN32 defined (with the cross compiler's own calling-convention keywords)
# and the Win32 headers replaced by ones that fail, and with
# only the include folders the folder may use. Fails on the first folder file that does not
# compile, so that a Win32 header or an include against the direction cannot get in.
#   cmake -DCOMPILER=c++ -DFOLDER=dir -DALLOWED=dir:dir... -DPOISON=dir -P seam_check.cmake
set(flags -std=c++17 -fsyntax-only -D_WIN32 -DWIN32 -D__stdcall= "-D__declspec(x)=" -I${POISON})
string(REPLACE ":" ";" allowed "${ALLOWED}")
foreach(dir IN LISTS allowed)
  if(dir)
    list(APPEND flags -I${dir})
  endif()
endforeach()
file(GLOB files ${FOLDER}/*.cpp ${FOLDER}/*.h)
if(NOT files)
  message(FATAL_ERROR "no sources in ${FOLDER}")
endif()
set(failed "")
foreach(f IN LISTS files)
  execute_process(COMMAND ${COMPILER} ${flags} -x c++ ${f} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message("${out}")
    list(APPEND failed ${f})
  endif()
endforeach()
list(LENGTH files count)
if(failed)
  string(REPLACE ";" "\n  " failed "${failed}")
  message(FATAL_ERROR "window-free code that needs more than it may include:\n  ${failed}")
endif()
message("${count} files of ${FOLDER} compile without Win32 and outside includes")
