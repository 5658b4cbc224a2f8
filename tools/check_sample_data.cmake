# Starts the real program logic (melodrion-script) on the working directory the build made from
# data/, and checks that it loads as a new user's catalogue should: every source line of every
# lookup list is one item, every source entry is one entry, and entry 1 shows its media icon.
#   cmake -DSCRIPT=... -DDATA_OUT=... -DDATA_SOURCE=... -DWORK=... -P check_sample_data.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/demo ${WORK}/drive_c)
file(GLOB made ${DATA_OUT}/*.txt ${DATA_OUT}/*.jpg ${DATA_OUT}/Melodrion.dat)
file(COPY ${made} DESTINATION ${WORK}/demo)
file(WRITE ${WORK}/state.scenario "state\n")
execute_process(COMMAND ${SCRIPT} --drive-c ${WORK}/drive_c ${WORK}/state.scenario
                WORKING_DIRECTORY ${WORK}/demo RESULT_VARIABLE rc OUTPUT_VARIABLE transcript)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "melodrion-script exited ${rc} on the sample data:\n${transcript}")
endif()

file(STRINGS ${DATA_SOURCE}/catalogue.txt identities ENCODING UTF-8 REGEX "^Identity:")
list(LENGTH identities entries)
string(FIND "${transcript}" "Opus No:  1  of  ${entries}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the sample catalogue should open at entry 1 of ${entries}:\n${transcript}")
endif()

foreach(pair Combo1:Composers Combo2:Conductors Combo3:Title Combo4:Orchestras
             Combo6:AKSoloists Combo7:LZSoloists Combo8:Vocal Combo9:Labels)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 combo)
  list(GET pair 1 name)
  file(STRINGS ${DATA_SOURCE}/lists/${name}.txt lines ENCODING UTF-8 REGEX "^[^#]")
  list(LENGTH lines expected)
  string(REGEX MATCH "control frmIstoriki\\.${combo} [^\n]* items=([0-9]+)" line "${transcript}")
  if(NOT CMAKE_MATCH_1 EQUAL expected)
    message(FATAL_ERROR "${name}.txt has ${expected} names but ${combo} holds '${CMAKE_MATCH_1}'")
  endif()
endforeach()

if(EXISTS ${DATA_OUT}/Cd.jpg)
  string(REGEX MATCH "control frmIstoriki\\.Image1 [^\n]*" icon "${transcript}")
  if(NOT icon MATCHES "picture=\"Cd.jpg\" size=49x49")
    message(FATAL_ERROR "entry 1 should show the 49x49 CD icon: ${icon}")
  endif()
endif()
