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
  target_compile_definitions(${name} PRIVATE KELVORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # One environment entry only: a list would not survive test discovery. The sanitizer options
  # come from scripts/test.sh.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
