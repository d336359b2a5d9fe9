# Runs one scenario script through the runner and compares its output with the expected file.
file(STRINGS ${SCRIPT} first LIMIT_COUNT 1)
set(args)
if(first MATCHES "^# args: (.*)$")
  separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
# Each script runs in a fresh folder of its own, so files it writes (a --store, a screenshot)
# never land in the source tree.
get_filename_component(name ${SCRIPT} NAME_WE)
set(work ${WORKDIR}/${name})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND ${RUNNER} ${args} ${SCRIPT}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(want_rc 0)
if(EXISTS ${EXPECTED}.rc)
  file(READ ${EXPECTED}.rc want_rc)
  string(STRIP "${want_rc}" want_rc)
endif()
file(READ ${EXPECTED} want)
if(NOT rc STREQUAL want_rc OR NOT out STREQUAL want)
  message(FATAL_ERROR "scenario ${SCRIPT}: exit ${rc} (wanted ${want_rc})\n--- output ---\n${out}--- expected ---\n${want}--- stderr ---\n${err}")
endif()
