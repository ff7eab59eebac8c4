# The user help: help/TarvexHelp.html, compiled with chmcmd into
# "TarvexHelp.chm" beside the executable; the HTML page goes there as well.
#
# This file is also the compile step itself, run as
#   cmake -DCHMCMD=... -DPROJECT_FILE=... -DWORK_DIR=... -DOUTPUT=... -P TarvexHelp.cmake
# chmcmd writes its output relative to the current folder and, for a missing
# source, exits 217 leaving a 0-byte file: both are checked here.
if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(MAKE_DIRECTORY "${WORK_DIR}")
  execute_process(COMMAND "${CHMCMD}" "${PROJECT_FILE}"
                  WORKING_DIRECTORY "${WORK_DIR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  get_filename_component(name "${OUTPUT}" NAME)
  set(made "${WORK_DIR}/${name}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "chmcmd failed (exit ${rc}):\n${out}")
  endif()
  if(NOT EXISTS "${made}")
    message(FATAL_ERROR "chmcmd wrote no ${name}:\n${out}")
  endif()
  file(SIZE "${made}" size)
  if(size EQUAL 0)
    message(FATAL_ERROR "chmcmd wrote an empty ${name}:\n${out}")
  endif()
  file(COPY_FILE "${made}" "${OUTPUT}" ONLY_IF_DIFFERENT)
  return()
endif()

set(TARVEX_HELP_SOURCES
    ${CMAKE_SOURCE_DIR}/help/TarvexHelp.hhp
    ${CMAKE_SOURCE_DIR}/help/TarvexHelp.hhc
    ${CMAKE_SOURCE_DIR}/help/TarvexHelp.html)
# The folder of the executable; the help files go beside it.
set(TARVEX_HELP_OUTPUT_DIR ${CMAKE_BINARY_DIR})
if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(TARVEX_HELP_OUTPUT_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endif()
set(TARVEX_HELP_HTML ${TARVEX_HELP_OUTPUT_DIR}/TarvexHelp.html)
set(TARVEX_HELP_CHM ${TARVEX_HELP_OUTPUT_DIR}/TarvexHelp.chm)

add_custom_command(
  OUTPUT ${TARVEX_HELP_HTML}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/help/TarvexHelp.html
          ${TARVEX_HELP_HTML}
  DEPENDS ${CMAKE_SOURCE_DIR}/help/TarvexHelp.html
  COMMENT "Copying the HTML help")
set(TARVEX_HELP_FILES ${TARVEX_HELP_HTML})

find_program(TARVEX_CHMCMD chmcmd)
if(TARVEX_CHMCMD)
  add_custom_command(
    OUTPUT ${TARVEX_HELP_CHM}
    COMMAND ${CMAKE_COMMAND} -DCHMCMD=${TARVEX_CHMCMD}
            -DPROJECT_FILE=${CMAKE_SOURCE_DIR}/help/TarvexHelp.hhp
            -DWORK_DIR=${CMAKE_BINARY_DIR}/help-chm -DOUTPUT=${TARVEX_HELP_CHM}
            -P ${CMAKE_CURRENT_LIST_DIR}/TarvexHelp.cmake
    DEPENDS ${TARVEX_HELP_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/TarvexHelp.cmake
    COMMENT "Compiling TarvexHelp.chm")
  list(APPEND TARVEX_HELP_FILES ${TARVEX_HELP_CHM})
else()
  message(WARNING "chmcmd (Debian package fp-utils) not found: "
                  "TarvexHelp.chm is not built, F1 opens the HTML help")
endif()

add_custom_target(tarvex_help ALL DEPENDS ${TARVEX_HELP_FILES})
add_dependencies(Tarvex tarvex_help)

# The installed help lies in the documentation folder; the program finds it
# from its own folder by this relative path.
file(RELATIVE_PATH TARVEX_HELP_INSTALL_RELDIR /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${CMAKE_INSTALL_DOCDIR})
target_compile_definitions(tarvex_ui PRIVATE
  TARVEX_HELP_INSTALL_RELDIR="${TARVEX_HELP_INSTALL_RELDIR}")

# The About box's version line: the project version and the build date
# (SOURCE_DATE_EPOCH is honoured for reproducible builds).
string(TIMESTAMP TARVEX_BUILD_DATE "%Y-%m-%d" UTC)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/forms/frmAbout.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS TARVEX_BUILD_DATE="${TARVEX_BUILD_DATE}")
