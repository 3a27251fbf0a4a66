# Runs one libFuzzer target deterministically (see fenrow_add_fuzzer).
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/new" "${SCRATCH}/artifacts")
execute_process(
  COMMAND "${FUZZER}" -seed=1 -runs=${RUNS} -max_len=4096 -timeout=10
          -rss_limit_mb=2048 -print_final_stats=1
          "-artifact_prefix=${SCRATCH}/artifacts/"
          "${SCRATCH}/new" "${CORPUS}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed (${result}); see ${SCRATCH}/artifacts")
endif()
