# Tests of ordelin-archive: its option parsing and progress bar in-process, every command run as a program.
file(GLOB ORDELIN_ARCHIVE_TOOL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ordelin-archive/*_test.cpp)
add_executable(ordelin_archive_tool_tests ${ORDELIN_ARCHIVE_TOOL_TESTS})
target_link_libraries(ordelin_archive_tool_tests PRIVATE ordelin_archive_tool ordelin_taskstore ordelin_testsupport GTest::gtest GTest::gtest_main)
target_compile_definitions(ordelin_archive_tool_tests PRIVATE ORDELIN_ARCHIVE_TOOL="$<TARGET_FILE:ordelin-archive>")
add_dependencies(ordelin_archive_tool_tests ordelin-archive)
gtest_discover_tests(ordelin_archive_tool_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS tools)
