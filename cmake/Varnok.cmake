# Project helpers shared by every folder.

# varnok_add_test(NAME SOURCES ... LIBS ... [GUI] [LABELS ...])
# One GoogleTest binary per subsystem, discovered by CTest and run offscreen.
# GUI tests get a QApplication, the others a QCoreApplication.
function(varnok_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE varnok_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE varnok_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE varnok_testsupport ${T_LIBS} GTest::gtest)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VARNOK_TEST_BIN_DIR})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${T_LABELS}")
endfunction()
