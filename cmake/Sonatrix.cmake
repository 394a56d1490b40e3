# Common build rules: warnings, sanitizers, and one library target per src/ folder.

if(SONATRIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SONATRIX_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Every library instrumented for libFuzzer; the targets add the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
elseif(SONATRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # System libraries' leaks that LeakSanitizer is told to ignore, compiled
  # into every program and test program (sonatrix_sanitizer_defaults).
  file(READ ${PROJECT_SOURCE_DIR}/cmake/lsan_suppressions.txt LSAN_SUPPRESSIONS)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/lsan_default_suppressions.cpp.in
                 ${CMAKE_BINARY_DIR}/lsan_default_suppressions.cpp @ONLY)
elseif(SONATRIX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)

# Gives an executable the sanitizer build's LeakSanitizer suppressions.
function(sonatrix_sanitizer_defaults target)
  if(SONATRIX_SANITIZE)
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/lsan_default_suppressions.cpp)
  endif()
endfunction()

# sonatrix_library(<folder> [USES folders...] [LIBS targets...])
# Builds src/<folder>/*.cpp into the static library sonatrix_<folder>.
# Headers are included as "<folder>/<file>.h". USES names exactly the src/
# folders whose headers the folder includes; the layering check holds it to
# that and to cmake/Layering.cmake.
function(sonatrix_library folder)
  cmake_parse_arguments(ARG "" "" "USES;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(sonatrix_${folder} STATIC ${sources})
  target_include_directories(sonatrix_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  list(TRANSFORM ARG_USES PREPEND sonatrix_ OUTPUT_VARIABLE used)
  target_link_libraries(sonatrix_${folder} PUBLIC ${used} ${ARG_LIBS} Threads::Threads)
  set_target_properties(sonatrix_${folder} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  sonatrix_declare_uses(${folder} ${ARG_USES})
endfunction()

# Records the folders a front end or library uses, for the layering check.
function(sonatrix_declare_uses folder)
  string(JOIN "," uses ${ARGN})
  set_property(GLOBAL APPEND PROPERTY SONATRIX_DECLARED_USES "${folder}:${uses}")
endfunction()

# sonatrix_test(<folder> [DEPS targets...])
# Builds tests/<folder>/*.cpp into the test program test_<folder> and registers its cases.
function(sonatrix_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${folder} ${sources})
  target_include_directories(test_${folder} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} sonatrix_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(test_${folder} PRIVATE SONATRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  sonatrix_sanitizer_defaults(test_${folder})
  gtest_discover_tests(test_${folder} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# The pass-through port whose drives live in this process (the virtual drive
# or a stand-in), for tests and benchmarks.
function(sonatrix_target_port_library)
  if(NOT TARGET sonatrix_targetport)
    add_library(sonatrix_targetport STATIC ${PROJECT_SOURCE_DIR}/tests/support/scsi_target_port.cpp)
    target_include_directories(sonatrix_targetport PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(sonatrix_targetport PUBLIC sonatrix_device)
  endif()
endfunction()
