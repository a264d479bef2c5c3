# What a benchmark program does with Google Benchmark's flags, by CHECK:
#   skip  a benchmark that ends with SkipWithError makes the program fail,
#         with a line that says so; without it the program passes;
#   csv   bench_ramtest's CSV report and its list are CSV and names alone;
#   own   a program with a main of its own (flags.h) lists its cases, runs
#         none when the filter selects none, and refuses the flags and forms
#         it does not take, with a message and a non-zero exit code.
# Every run is quick: a tiny benchmark, a list, or nothing selected.

function(run)
  execute_process(COMMAND ${BENCH} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
  set(ran "${BENCH} ${ARGN}" PARENT_SCOPE)
endfunction()

# Fails the test with `what` unless the condition (if() code) holds.
function(expect cond what)
  cmake_language(EVAL CODE "if(${cond})\nset(holds TRUE)\nelse()\nset(holds FALSE)\nendif()")
  if(NOT holds)
    message(FATAL_ERROR "${ran}: ${what}\nexit code ${rc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endfunction()

# The fields of a CSV line, quoted fields taken whole.
function(csv_fields line var)
  string(REGEX REPLACE "\"([^\"]|\"\")*\"" "q" bare "${line}")
  string(REGEX MATCHALL "," commas "${bare}")
  list(LENGTH commas n)
  math(EXPR n "${n} + 1")
  set(${var} ${n} PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "skip")
  run(--benchmark_min_time=0.01)
  expect("NOT rc EQUAL 0" "a skipped benchmark left the exit code 0")
  expect("out MATCHES \"BM_Skips: skipped: nothing to measure\"" "no line says the benchmark was skipped")
  run(--benchmark_min_time=0.01 --benchmark_filter=^BM_Runs$)
  expect("rc EQUAL 0" "the benchmark that runs failed the program")

elseif(CHECK STREQUAL "csv")
  run(--benchmark_filter=^BM_BareLoop --benchmark_format=csv)
  expect("rc EQUAL 0" "the run failed")
  string(REGEX MATCHALL "[^\n]+" lines "${out}")
  list(LENGTH lines count)
  expect("count EQUAL 2" "not the CSV header and one row")
  list(GET lines 0 header)
  expect("header MATCHES \"^name,iterations,real_time,\"" "no CSV header first")
  csv_fields("${header}" want)
  foreach(line IN LISTS lines)
    csv_fields("${line}" got)
    expect("got EQUAL want" "the line \"${line}\" has ${got} fields, the header ${want}")
  endforeach()
  list(GET lines 1 row)
  expect("row MATCHES \"^.BM_BareLoop/iterations:3.,3,\"" "no row of BM_BareLoop")

  run(--benchmark_list_tests --benchmark_format=csv)
  expect("rc EQUAL 0" "the list failed")
  expect("out STREQUAL \"BM_RamTest/iterations:3\nBM_BareLoop/iterations:3\n\"" "not the benchmarks' names alone")

elseif(CHECK STREQUAL "own")
  run(--benchmark_list_tests)
  expect("rc EQUAL 0 AND err STREQUAL \"\"" "the list failed")
  expect("out MATCHES \"^([a-z_]+\n)+$\"" "not case names alone, one a line")
  string(REGEX MATCHALL "[^\n]+" cases "${out}")
  foreach(name IN LISTS cases)
    run(--benchmark_list_tests --benchmark_filter=^${name}$ --benchmark_format=console)
    expect("rc EQUAL 0 AND out STREQUAL \"${name}\n\"" "the filter does not select the case ${name} alone")
    run(${name} --benchmark_list_tests)
    expect("rc EQUAL 0 AND out STREQUAL \"${name}\n\"" "the bare case name does not select ${name} alone")
  endforeach()
  run(--benchmark_list_tests --benchmark_filter=-.)
  expect("rc EQUAL 0 AND out STREQUAL \"\"" "a negative filter of every name still lists")
  run("--benchmark_filter=^no such case$")
  expect("rc EQUAL 0 AND out STREQUAL \"\" AND err STREQUAL \"\"" "a filter of no case still ran something")
  foreach(refused --benchmark_format=json --benchmark_format=csv --benchmark_min_time=0.01 --benchmark_filter=\( no_such_case)
    run(${refused} "--benchmark_filter=^no such case$")
    expect("NOT rc EQUAL 0 AND out STREQUAL \"\"" "${refused} was not refused")
    string(FIND "${err}" "${refused}" at)
    if(refused MATCHES "filter")
      string(FIND "${err}" "no regular expression" at)
    endif()
    expect("at GREATER_EQUAL 0" "the message does not name ${refused}")
  endforeach()

else()
  message(FATAL_ERROR "CHECK is skip, csv or own, not \"${CHECK}\"")
endif()
