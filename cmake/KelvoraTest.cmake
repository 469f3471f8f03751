# kelvora_add_test(NAME [UI] SOURCES a.cpp b.cpp ... [LIBS extra])
# One GoogleTest program per unit. Core tests run under a QGuiApplication, UI tests (flag UI)
# under a QApplication; both on the offscreen platform, so no test ever needs a display.
function(kelvora_add_test name)
  cmake_parse_arguments(T "UI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_UI)
    target_link_libraries(${name} PRIVATE kelvora_testmain_ui kelvora_ui)
  else()
    target_link_libraries(${name} PRIVATE kelvora_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE kelvora_testsupport GTest::gtest GTest::gmock ${T_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1;KELVORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
