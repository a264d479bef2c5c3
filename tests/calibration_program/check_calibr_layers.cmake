# The calibration code stands in one direction: the step (calibr_step) calls
# the search procedures, the procedures call the measurement engine
# (calibr_meas), and nothing calls back up. Checked on the objects of
# pkivo_core, by the symbols each one needs from elsewhere, and on the
# engine's sources, by what they include.
#
#   cmake -DOBJECTS=<objects of pkivo_core> -DSOURCE_DIR=<calibration_program> -DNM=<nm> -P this-file

set(procedures CalibrGnptLevels CalibrZeroOffset CalibrAdcZeroRange CalibrGipf CalibrTrigLevels)
set(step RunCalibrStep CStartCallback)
# By object: the functions it must not call.
set(forbidden_calibr_meas ${procedures} ${step})
set(forbidden_calibr_procs ${step})
set(forbidden_calibr_gipf ${step})
set(forbidden_calibr_trig ${step})

set(failures "")
set(checked 0)
foreach(object IN LISTS OBJECTS)
  get_filename_component(name "${object}" NAME)
  string(REGEX REPLACE "\\.cpp\\.o(bj)?$" "" unit "${name}")
  if(NOT DEFINED forbidden_${unit})
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND "${NM}" -u -C "${object}" OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  foreach(fn IN LISTS forbidden_${unit})
    if(undefined MATCHES "(^|\n)[ \t]*U ${fn}\\(")
      string(APPEND failures "  ${unit} calls ${fn}\n")
    endif()
  endforeach()
endforeach()
if(NOT checked EQUAL 4)
  message(FATAL_ERROR "found ${checked} of the 4 objects to check among: ${OBJECTS}")
endif()

foreach(source calibr_meas.h calibr_meas.cpp)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(header calibr_procs.h calibr_step.h)
    if(includes MATCHES "\"${header}\"")
      string(APPEND failures "  ${source} includes ${header}\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "the calibration code calls back up:\n${failures}")
endif()
