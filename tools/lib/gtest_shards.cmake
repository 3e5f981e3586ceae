# Read by CTest (through each test binary's include file, see zb_add_tests): registers a test
# binary as shards, each one process running every Nth of the binary's tests. One process per
# test started the sanitized runtime and some seventy libraries thousands of times over; a shard
# starts them once for its share. The binary is asked for its tests when it changed since the
# last listing, so that a fresh build shards what it holds. The tests named slow run in shards of
# their own, so that their label and their time reach the processes that run them.
#
# Set by the caller: ZB_BINARY, ZB_NAME, ZB_LIST_FILE (the build tree's note of the binary's
# tests), ZB_PER_SHARD (tests a shard holds at most), ZB_WORKDIR, ZB_LABELS, ZB_TIMEOUT (seconds
# a shard may take), ZB_COST (CTest's weight of one test, so that the long shards start first),
# ZB_SLOW (the slow tests: names or GoogleTest's patterns) and ZB_SLOW_SECONDS (what one may take).

if(NOT EXISTS "${ZB_BINARY}")
  # As gtest_discover_tests does: a missing binary is a failing test, not a silent gap.
  add_test(${ZB_NAME}_NOT_BUILT ${ZB_NAME}_NOT_BUILT)
  return()
endif()

set(list_file "${ZB_LIST_FILE}")
file(TIMESTAMP "${ZB_BINARY}" binary_stamp "%Y%m%d%H%M%S" UTC)
set(names "")
set(listed FALSE)
if(EXISTS "${list_file}")
  file(STRINGS "${list_file}" lines)
  if(lines)
    list(POP_FRONT lines stamp)
    if(stamp STREQUAL "${binary_stamp}")
      set(names "${lines}")
      set(listed TRUE)
    endif()
  endif()
endif()
if(NOT listed)
  execute_process(COMMAND "${ZB_BINARY}" --gtest_list_tests
                  WORKING_DIRECTORY "${ZB_WORKDIR}"
                  OUTPUT_VARIABLE output RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    add_test(${ZB_NAME}_NOT_LISTED ${ZB_NAME}_NOT_LISTED)
    return()
  endif()
  # A suite is a line of its own ("Suite."), each of its tests a line below that begins with two
  # spaces; parameterised ones carry a comment after the name.
  string(REPLACE ";" "" output "${output}")
  string(REPLACE "\n" ";" output "${output}")
  set(suite "")
  foreach(line IN LISTS output)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^  ([^ ]+)$")
      list(APPEND names "${suite}${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+)$")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(JOIN names "\n" text)
  file(WRITE "${list_file}" "${binary_stamp}\n${text}\n")
endif()

# The slow tests: each name or pattern of ZB_SLOW as GoogleTest's filter reads it ('*' any text,
# '?' one character).
set(slow "")
foreach(pattern IN LISTS ZB_SLOW)
  set(regex "${pattern}")
  foreach(special "." "+" "^" "$" "|" "[" "]" "(" ")")
    string(REPLACE "${special}" "\\${special}" regex "${regex}")
  endforeach()
  string(REPLACE "*" ".*" regex "${regex}")
  string(REPLACE "?" "." regex "${regex}")
  set(matched "${names}")
  list(FILTER matched INCLUDE REGEX "^${regex}$")
  if(NOT matched)
    add_test("${ZB_NAME}_SLOW_NAMES_NO_TEST:${pattern}" "${ZB_NAME}_SLOW_NAMES_NO_TEST")
  endif()
  list(APPEND slow ${matched})
endforeach()
list(REMOVE_DUPLICATES slow)
list(LENGTH names count)
list(LENGTH slow slow_count)
math(EXPR count "${count} - ${slow_count}")

# zb_shards(<prefix> <tests> <timeout> <labels> [<environment>...]): the shards of <tests> tests
# (those a GTEST_FILTER of the environment chooses).
function(zb_shards prefix tests timeout labels)
  if(tests EQUAL 0)
    return()
  endif()
  math(EXPR shards "(${tests} + ${ZB_PER_SHARD} - 1) / ${ZB_PER_SHARD}")
  math(EXPR last "${shards} - 1")
  math(EXPR cost "(${tests} + ${shards} - 1) / ${shards} * ${ZB_COST}")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test "${prefix}${number}of${shards}")
    add_test("${test}" "${ZB_BINARY}")
    set(environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index} ${ARGN})
    set_tests_properties("${test}" PROPERTIES
      ENVIRONMENT "${environment}"
      WORKING_DIRECTORY "${ZB_WORKDIR}"
      TIMEOUT ${timeout}
      COST ${cost}
      LABELS "${labels}")
  endforeach()
endfunction()

if(NOT slow)
  zb_shards("${ZB_NAME}/" ${count} ${ZB_TIMEOUT} "${ZB_LABELS}")
else()
  list(JOIN slow ":" slow_filter)
  zb_shards("${ZB_NAME}/" ${count} ${ZB_TIMEOUT} "${ZB_LABELS}" "GTEST_FILTER=-${slow_filter}")
  math(EXPR slow_timeout "${ZB_PER_SHARD} * ${ZB_SLOW_SECONDS}")
  zb_shards("${ZB_NAME}/slow/" ${slow_count} ${slow_timeout} "${ZB_LABELS};slow" "GTEST_FILTER=${slow_filter}"
            "ZB_TEST_SECONDS=${ZB_SLOW_SECONDS}")
endif()
