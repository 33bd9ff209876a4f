# GUI tests share one X server, its pointer and its screen: a window one test opens can sit under the
# pointer of another. They take turns, while the unit tests run beside them. Extra arguments are more
# test properties (name value ...).
function(phonarix_discover_gui_tests target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS gui RESOURCE_LOCK x_server ${ARGN})
endfunction()
