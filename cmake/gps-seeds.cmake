# Runs validate's gps-records check on MODULE once for each seed from 1 to
# SEEDS (cmake -DCMD=... -DMODULE=... -DSEEDS=N -P gps-seeds.cmake); stops
# at the first seed that does not pass, with what validate said.
foreach(seed RANGE 1 ${SEEDS})
  execute_process(COMMAND ${CMD} validate ${MODULE} --check gps-records --seed ${seed} --quiet
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gps-records with seed ${seed} (exit status ${status}):\n${out}")
  endif()
endforeach()
message(STATUS "gps-records: seeds 1 to ${SEEDS} passed")
