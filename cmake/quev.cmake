# quev_package(<name> [DEPS <targets>...] [TEST_DEPS <targets>...] [SUPPORT <files>...])
# Builds the calling folder (internal/<name>; a nested folder internal/app/<family> is named
# app_<family>) as the static library quev::<name> from its .cpp files, and its *_test.cpp
# files as the test program <name>_tests. Tests find their fixtures through QUEV_SOURCE_DIR.
# SUPPORT files (what tests and benchmarks drive the folder with) build apart, into
# quev_<name>_testsupport, which the programs never link.
function(quev_package name)
  cmake_parse_arguments(P "" "" "DEPS;TEST_DEPS;SUPPORT" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER srcs EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  foreach(s IN LISTS P_SUPPORT)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${s})
  endforeach()
  add_library(quev_${name} STATIC ${srcs})
  add_library(quev::${name} ALIAS quev_${name})
  target_include_directories(quev_${name} PUBLIC ${PROJECT_SOURCE_DIR}/internal)
  target_link_libraries(quev_${name} PUBLIC ${P_DEPS} Threads::Threads)
  if(P_SUPPORT AND (QUEV_TESTS OR QUEV_BENCH))
    add_library(quev_${name}_testsupport STATIC ${P_SUPPORT})
    target_link_libraries(quev_${name}_testsupport PUBLIC quev_${name})
  endif()
  if(QUEV_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE quev_${name} ${P_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(TARGET quev_${name}_testsupport)
      target_link_libraries(${name}_tests PRIVATE quev_${name}_testsupport)
    endif()
    target_compile_definitions(${name}_tests PRIVATE QUEV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  endif()
endfunction()
