# Runs one scenario script on its own copy of the game's content (data/, scenes/ and the script itself),
# taken when the scenario starts. Scenes and data are read while the game plays, so without the copy an
# edit to the working tree during a long suite run could change a scenario half-way.
# Arguments: -DRAVLO=<game> -DSOURCE=<source tree> -DSCRIPT=<script file> -DOUT=<output folder>
foreach(argument RAVLO SOURCE SCRIPT OUT)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "run_scenario.cmake needs -D${argument}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/content)
file(COPY ${SOURCE}/data ${SOURCE}/scenes DESTINATION ${OUT}/content)
file(COPY ${SCRIPT} DESTINATION ${OUT})
get_filename_component(script_name ${SCRIPT} NAME)

execute_process(COMMAND ${RAVLO} --headless --content ${OUT}/content --script ${OUT}/${script_name} --out ${OUT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${script_name}: the game exited with ${result}")
endif()
