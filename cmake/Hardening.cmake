# The flags Debian builds its own packages with: checked buffer functions, stack protector, read-only
# relocations bound at start and a position-independent program. lintian checks the package for them.
# _FORTIFY_SOURCE works only on optimised code, so a Debug build leaves it out instead of warning.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)
