# Labels of the tests: every test gets the label of its folder, and every test that enters a private network
# namespace also gets "netns", so that `ctest -L netns` and `ctest -LE netns` pick exactly those.
#
# Which tests enter a namespace is read from the test program's sources each time ctest starts, so a new
# test is labelled without being listed anywhere. A test enters a namespace when its body (or the fixture
# class it names, or a class or function of the program's sources that it names) mentions one of
#   ZF_REQUIRE_PRIVATE_NETNS  ZF_NETNS_ENTER_OR_SKIP  NetNsFixture  PeerNetns  EnterLoopbackOnlyNetns
#   unshare  setns  CLONE_NEWNET
# (comments and texts do not count). The namespace helpers check it as well: under ctest each test sees its labels in
# ZF_TEST_LABELS, and one that enters a namespace without "netns" fails and says so.
#
# Tests, classes and functions are told apart by layout: each starts in the first column, and its body is
# indented up to a closing "}" in the first column.

# ctest reads this file too, where no project has set the policies.
cmake_policy(VERSION 3.25)

set(ZF_NETNS_MARKERS
    ZF_REQUIRE_PRIVATE_NETNS ZF_NETNS_ENTER_OR_SKIP NetNsFixture PeerNetns EnterLoopbackOnlyNetns unshare setns
    CLONE_NEWNET)
set(ZF_TEST_LABELS_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# Configure time: discovers the tests of a GoogleTest program and gives them their labels at test time.
#   zf_discover_tests(target folder-label [SOURCES files...] [ENVIRONMENT NAME=value...])
# SOURCES defaults to the target's own sources; give the headers its tests use as well.
function(zf_discover_tests target label)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES;ENVIRONMENT")
  if(NOT ARG_SOURCES)
    get_target_property(ARG_SOURCES ${target} SOURCES)
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_TESTS)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${script}"
       "include(\"${ZF_TEST_LABELS_SCRIPT}\")\n"
       "zf_label_tests(\"${target}_TESTS\" \"${label}\" \"${ARG_SOURCES}\" \"${ARG_ENVIRONMENT}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# Test time: labels the discovered tests (listed in the variable named list_var).
function(zf_label_tests list_var label sources environment)
  zf_netns_tests(netns "${sources}")
  foreach(test IN LISTS ${list_var})
    set(labels "${label}")
    # "Suite.Name" of "Suite.Name", "Prefix/Suite.Name/3" and "Suite/3.Name".
    if(test MATCHES "([A-Za-z0-9_]+)(/[0-9]+)?\\.([A-Za-z0-9_]+)")
      if("${CMAKE_MATCH_1}.${CMAKE_MATCH_3}" IN_LIST netns)
        list(APPEND labels netns)
      endif()
    endif()
    string(REPLACE ";" "," shown "${labels}")
    set(env ${environment} "ZF_TEST_LABELS=${shown}")
    set_tests_properties("${test}" PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}")
  endforeach()
endfunction()

# The source text cut into pieces: each test, class, function or other declaration from its first line up
# to the next one or up to its closing line. The pieces go into variables <prefix>_<n>; <prefix>_count holds their number.
function(zf_source_pieces file prefix)
  file(READ "${file}" text)
  # Character and string literals and comments do not count.
  string(REGEX REPLACE "'(\\\\.|[^'\\\\])'" "' '" text "${text}")
  string(REGEX REPLACE "\"(\\\\.|[^\"\\\\\n])*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  # The text becomes a list: no character of its own may separate or group elements.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  # A piece ends after a line with "}" in the first column and before every line that starts there with a
  # name (a test, class, function or declaration; class access labels excepted).
  string(REGEX REPLACE "\n(}[^\n]*)" "\n\\1;" text "\n${text}")
  string(REGEX REPLACE "\n([A-Za-z_])" ";\n\\1" text "${text}")
  string(REGEX REPLACE ";\n((public|protected|private)[ \t]*:)" "\n\\1" text "${text}")
  set(n 0)
  foreach(piece IN LISTS text)
    set(${prefix}_${n} "${piece}" PARENT_SCOPE)
    math(EXPR n "${n} + 1")
  endforeach()
  set(${prefix}_count ${n} PARENT_SCOPE)
endfunction()

# The tests ("Suite.Name") of the sources that enter a private network namespace.
function(zf_netns_tests out sources)
  set(words ${ZF_NETNS_MARKERS})
  set(header "^\n(TYPED_)?TEST(_F|_P)?\\([ \t\n]*([A-Za-z0-9_]+)[ \t\n]*,[ \t\n]*([A-Za-z0-9_]+)")
  set(definitions "")
  set(tests "")
  set(k 0)
  foreach(file IN LISTS sources)
    zf_source_pieces("${file}" piece)
    math(EXPR last "${piece_count} - 1")
    foreach(i RANGE ${last})
      set(zf_piece_${k} "${piece_${i}}")
      if(piece_${i} MATCHES "${header}")
        list(APPEND tests ${k})
      else()
        list(APPEND definitions ${k})
      endif()
      math(EXPR k "${k} + 1")
    endforeach()
  endforeach()

  # Classes and functions that name one of the words join them; classes also through other classes (a
  # fixture derived from one that enters a namespace, a class holding one).
  set(class "^\n(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
  foreach(round RANGE 3)
    list(JOIN words "|" alternatives)
    set(pattern "(^|[^A-Za-z0-9_])(${alternatives})([^A-Za-z0-9_]|$)")
    set(found "")
    foreach(k IN LISTS definitions)
      if(round GREATER 0 AND NOT zf_piece_${k} MATCHES "${class}")
        continue()
      endif()
      if(zf_piece_${k} MATCHES "${pattern}")
        list(APPEND found ${k})
        # Its name: the class, or the function (with its class when defined outside it).
        if(zf_piece_${k} MATCHES "${class}")
          list(APPEND words "${CMAKE_MATCH_2}")
        elseif(zf_piece_${k} MATCHES "^\n[^\n(]*[^A-Za-z0-9_:]([A-Za-z_][A-Za-z0-9_:]*)\\(")
          string(REPLACE "::" ";" names "${CMAKE_MATCH_1}")
          list(APPEND words ${names})
        endif()
      endif()
    endforeach()
    if(NOT found)
      break()
    endif()
    list(REMOVE_ITEM definitions ${found})
  endforeach()

  list(JOIN words "|" alternatives)
  set(pattern "(^|[^A-Za-z0-9_])(${alternatives})([^A-Za-z0-9_]|$)")
  set(netns "")
  foreach(k IN LISTS tests)
    if(zf_piece_${k} MATCHES "${pattern}")
      string(REGEX MATCH "${header}" name "${zf_piece_${k}}")
      list(APPEND netns "${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")
    endif()
  endforeach()
  set(${out} "${netns}" PARENT_SCOPE)
endfunction()
