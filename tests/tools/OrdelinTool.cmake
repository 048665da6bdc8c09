# Tests of ordelin: its command line and output in-process, every command run as a program.
file(GLOB ORDELIN_TOOL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ordelin/*_test.cpp)
add_executable(ordelin_tool_tests ${ORDELIN_TOOL_TESTS})
target_link_libraries(ordelin_tool_tests PRIVATE ordelin_tool ordelin_testsupport GTest::gtest GTest::gtest_main)
target_compile_definitions(ordelin_tool_tests PRIVATE ORDELIN_TOOL="$<TARGET_FILE:ordelin>"
                                                     ORDELIN_ARCHIVE_TOOL="$<TARGET_FILE:ordelin-archive>")
add_dependencies(ordelin_tool_tests ordelin ordelin-archive)
# The tests with real users run other users' processes beside them: bounded each.
gtest_discover_tests(ordelin_tool_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS tools TIMEOUT 120)
