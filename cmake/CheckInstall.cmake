# Installs the build into an empty prefix and checks the installed tree: every
# program, the ASPI manager, the data directory, the desktop entry, icon,
# AppStream metainfo and man page are there, the entry and the metainfo pass
# their validators, the man page formats without warnings, and the installed
# sonatrix-cli runs and finds its data directory.
# -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... -DGUI=ON|OFF
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}): ${errors}")
endif()

set(expected bin/sonatrix-cli lib/sonatrix/libsonatrix_aspi.so share/man/man1/sonatrix-cli.1)
if(GUI)
  list(APPEND expected bin/sonatrix share/man/man1/sonatrix.1 share/applications/sonatrix.desktop
       share/icons/hicolor/scalable/apps/sonatrix.svg share/metainfo/org.sonatrix.sonatrix.metainfo.xml)
endif()
# Language/, Help/ and whatever else data/ holds.
file(GLOB_RECURSE data RELATIVE ${SOURCE_DIR}/data ${SOURCE_DIR}/data/*)
list(LENGTH data dataCount)
if(dataCount EQUAL 0)
  message(FATAL_ERROR "data/ holds no file")
endif()
foreach(file IN LISTS data)
  list(APPEND expected share/sonatrix/${file})
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

function(run_checker)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
  find_program(program ${ARG_NAME})
  if(NOT program)
    message(FATAL_ERROR "${ARG_NAME} is missing: scripts/ensure-packages.sh --tests installs it")
  endif()
  execute_process(COMMAND ${program} ${ARG_COMMAND} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${ARG_NAME} ${ARG_COMMAND} (${result}):\n${output}${errors}")
  endif()
  unset(program CACHE)
endfunction()

if(GUI)
  run_checker(NAME desktop-file-validate COMMAND ${PREFIX}/share/applications/sonatrix.desktop)
  run_checker(NAME appstreamcli COMMAND validate --no-net ${PREFIX}/share/metainfo/org.sonatrix.sonatrix.metainfo.xml)
endif()
run_checker(NAME groff COMMAND -man -ww -z ${PREFIX}/share/man/man1/sonatrix-cli.1)
if(GUI)
  run_checker(NAME groff COMMAND -man -ww -z ${PREFIX}/share/man/man1/sonatrix.1)
endif()

# The installed program runs and takes its texts from the installed data directory.
set(config ${PREFIX}-config)
file(REMOVE_RECURSE ${config})
execute_process(COMMAND ${PREFIX}/bin/sonatrix-cli --config-dir ${config} options show
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "MISC.Language = ${PREFIX}/share/sonatrix/Language/lang_eng.ini")
  message(FATAL_ERROR "the installed sonatrix-cli (${result}):\n${output}${errors}")
endif()
file(REMOVE_RECURSE ${config})
message(STATUS "installed tree complete: ${PREFIX}")
