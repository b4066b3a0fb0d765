# Compiler settings shared by every target of the project.
add_library(bz_options INTERFACE)
target_compile_options(bz_options INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${BZ_WERROR}>:-Werror>)

# What the sanitizers' run-time libraries read when a test starts: every
# finding fails the test that caused it, with the stack that led to it, and
# the only leaks let pass are those inside system libraries (see the
# suppression file).
set(BZ_TEST_ENVIRONMENT "")
if(BZ_SANITIZE)
  set(bz_sanitizer_flags -fsanitize=${BZ_SANITIZE} -fno-omit-frame-pointer)
  if(BZ_SANITIZE MATCHES "undefined")
    # By default undefined behaviour is only printed and the program goes on.
    list(APPEND bz_sanitizer_flags -fno-sanitize-recover=undefined)
  endif()
  target_compile_options(bz_options INTERFACE ${bz_sanitizer_flags})
  target_link_options(bz_options INTERFACE -fsanitize=${BZ_SANITIZE})

  set(bz_suppressions ${PROJECT_SOURCE_DIR}/tests/sanitizer)
  set(BZ_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
    "LSAN_OPTIONS=suppressions=${bz_suppressions}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1"
    "TSAN_OPTIONS=suppressions=${bz_suppressions}/tsan.supp:halt_on_error=1:second_deadlock_stack=1")
endif()

# bz_add_test(NAME name SOURCES ... LIBS ...): one GoogleTest executable whose
# cases CTest runs one by one.
function(bz_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main bz_options)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  if(BZ_TEST_ENVIRONMENT)
    # The discovery's own PROPERTIES would split the environment's list into
    # separate properties; set it once the discovered tests are known.
    set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_environment.cmake)
    file(WRITE ${environment_file}
      "if(${T_NAME}_TESTS)\n"
      "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES ENVIRONMENT [==[${BZ_TEST_ENVIRONMENT}]==])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
  endif()
endfunction()

# Gives every test added so far in the calling directory with add_test the
# sanitizers' run-time options; the programs those tests start inherit them.
function(bz_add_test_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(BZ_TEST_ENVIRONMENT AND tests)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT ${BZ_TEST_ENVIRONMENT})
  endif()
endfunction()
