# kelvora_add_test(NAME [UI] SOURCES a.cpp b.cpp ... [LIBS extra] [RESOURCE_LOCK name])
# One GoogleTest program per unit. Core tests run under a QGuiApplication, UI tests (flag UI)
# under a QApplication; both on the offscreen platform, so no test ever needs a display.
# RESOURCE_LOCK keeps the program's cases from running beside any other case holding the same
# lock (ctest -j runs cases in parallel), e.g. cases that print through the one test queue.
function(kelvora_add_test name)
  cmake_parse_arguments(T "UI" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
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
  set(lock)
  if(T_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${lock})
endfunction()
