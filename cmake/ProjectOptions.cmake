# Compiler settings shared by every target of the project.
add_library(bz_options INTERFACE)
target_compile_options(bz_options INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${BZ_WERROR}>:-Werror>)

if(BZ_SANITIZE)
  target_compile_options(bz_options INTERFACE -fsanitize=${BZ_SANITIZE} -fno-omit-frame-pointer)
  target_link_options(bz_options INTERFACE -fsanitize=${BZ_SANITIZE})
endif()

# bz_add_test(NAME name SOURCES ... LIBS ...): one GoogleTest executable whose
# cases CTest runs one by one.
function(bz_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main bz_options)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
