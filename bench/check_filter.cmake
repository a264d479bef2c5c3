# A benchmark program run with Google Benchmark's flags reports only what
# they ask for: one tiny benchmark in CSV, no other benchmark and no goal
# line, and exit code 0.
execute_process(
  COMMAND ${BENCH} "--benchmark_filter=^BM_copy_1024_doubles$" --benchmark_format=csv --benchmark_min_time=0.01
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}\n${out}\n${err}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
list(LENGTH lines count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected the CSV header and one benchmark, got:\n${out}")
endif()
list(GET lines 0 header)
list(GET lines 1 row)
if(NOT header MATCHES "^name,iterations,real_time," OR NOT row MATCHES "^\"BM_copy_1024_doubles\",[0-9]+,")
  message(FATAL_ERROR "not the CSV report of BM_copy_1024_doubles:\n${out}")
endif()

# A filter that selects nothing runs nothing.
execute_process(COMMAND ${BENCH} "--benchmark_filter=^no such benchmark$"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "exit code ${rc}, output:\n${out}\n${err}")
endif()
