# Read by CTest (through each test binary's include file, see zb_add_tests): registers a test
# binary as shards, each one process running every Nth of the binary's tests. One process per
# test started the sanitized runtime and some seventy libraries thousands of times over; a shard
# starts them once for its share. The binary is asked for its tests when it changed since the
# last listing, so that a fresh build shards what it holds.
#
# Set by the caller: ZB_BINARY, ZB_NAME, ZB_LIST_FILE (the build tree's note of the binary's
# count of tests), ZB_PER_SHARD (tests a shard holds at most), ZB_WORKDIR, ZB_LABELS,
# ZB_TIMEOUT (seconds a shard may take), ZB_COST (CTest's weight of one test, so that the long
# shards start first).

if(NOT EXISTS "${ZB_BINARY}")
  # As gtest_discover_tests does: a missing binary is a failing test, not a silent gap.
  add_test(${ZB_NAME}_NOT_BUILT ${ZB_NAME}_NOT_BUILT)
  return()
endif()

set(list_file "${ZB_LIST_FILE}")
file(TIMESTAMP "${ZB_BINARY}" binary_stamp "%Y%m%d%H%M%S" UTC)
set(listed "")
if(EXISTS "${list_file}")
  file(STRINGS "${list_file}" listed_lines LIMIT_COUNT 1)
  if(listed_lines STREQUAL "${binary_stamp}")
    file(READ "${list_file}" listed)
  endif()
endif()
if(listed STREQUAL "")
  execute_process(COMMAND "${ZB_BINARY}" --gtest_list_tests
                  WORKING_DIRECTORY "${ZB_WORKDIR}"
                  OUTPUT_VARIABLE output RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    add_test(${ZB_NAME}_NOT_LISTED ${ZB_NAME}_NOT_LISTED)
    return()
  endif()
  # A test is a line that begins with two spaces; parameterised ones carry a comment after it.
  string(REGEX MATCHALL "\n  [^ \n][^\n]*" tests "\n${output}")
  list(LENGTH tests count)
  set(listed "${binary_stamp}\n${count}\n")
  file(WRITE "${list_file}" "${listed}")
endif()
string(REGEX MATCH "\n([0-9]+)" ignored "${listed}")
set(count ${CMAKE_MATCH_1})
if(count EQUAL 0)
  return()
endif()

math(EXPR shards "(${count} + ${ZB_PER_SHARD} - 1) / ${ZB_PER_SHARD}")
math(EXPR last "${shards} - 1")
math(EXPR cost "(${count} + ${shards} - 1) / ${shards} * ${ZB_COST}")
foreach(index RANGE ${last})
  math(EXPR number "${index} + 1")
  set(test "${ZB_NAME}/${number}of${shards}")
  add_test("${test}" "${ZB_BINARY}")
  set_tests_properties("${test}" PROPERTIES
    ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
    WORKING_DIRECTORY "${ZB_WORKDIR}"
    TIMEOUT ${ZB_TIMEOUT}
    COST ${cost}
    LABELS "${ZB_LABELS}")
endforeach()
