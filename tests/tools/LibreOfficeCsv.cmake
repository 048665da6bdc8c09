# ordelin against the real LibreOffice Calc: its CSV imported, ordelin's CSV opened there (each run of soffice
# bounded by timeout(1), which takes its whole process group down).
if(UNIX AND NOT CMAKE_CROSSCOMPILING)
  add_executable(libreoffice_csv_tests ${CMAKE_CURRENT_SOURCE_DIR}/libreoffice/LibreOfficeCsv_test.cpp)
  target_link_libraries(libreoffice_csv_tests PRIVATE ordelin_tool ordelin_testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(libreoffice_csv_tests PRIVATE ORDELIN_TOOL="$<TARGET_FILE:ordelin>")
  add_dependencies(libreoffice_csv_tests ordelin)
  gtest_discover_tests(libreoffice_csv_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 240 LABELS tools)
endif()
