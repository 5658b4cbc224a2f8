# Runs one executable with --help, --version and an unknown option, in an empty folder that is
# also its home, and checks the answers, the exit statuses and that nothing was written.
#   cmake -DEXE=... -DNAME=... -DVERSION=... -DWORK=... -P check_options.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_case args expect_status)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=XDG_DATA_HOME
            --unset=XDG_CONFIG_HOME HOME=${WORK} QT_QPA_PLATFORM=offscreen ${EXE} ${args}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  if(NOT status STREQUAL "${expect_status}")
    message(FATAL_ERROR "${NAME} ${args}: exit status ${status}, expected ${expect_status}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run_case(--help 0)
if(NOT out MATCHES "^Usage: ${NAME}[ \n]" OR NOT err STREQUAL "")
  message(FATAL_ERROR "${NAME} --help: usage not on standard output alone:\n${out}\n--- stderr:\n${err}")
endif()

run_case(--version 0)
if(NOT out STREQUAL "${NAME} (Melodrion) ${VERSION}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "${NAME} --version printed:\n${out}\n--- stderr:\n${err}")
endif()

run_case(--no-such-option 2)
if(NOT out STREQUAL "" OR NOT err MATCHES "unknown option --no-such-option")
  message(FATAL_ERROR "${NAME} --no-such-option printed:\n${out}\n--- stderr:\n${err}")
endif()

# None of these starts the program: no catalogue, no drive root, no registry file.
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE ${WORK} ${WORK}/*)
if(left)
  message(FATAL_ERROR "${NAME}: the option runs left files behind: ${left}")
endif()
