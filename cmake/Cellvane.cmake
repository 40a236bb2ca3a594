# cellvane_library(NAME [DEPS target...])
# One library per source folder, made of every .cpp file in it (main.cpp aside).
# A folder of headers only becomes an interface library.
function(cellvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# cellvane_tests(NAME [DEPS target...])
# One GoogleTest executable per test folder, made of its *_test.cpp files, linked with the
# helpers every test shares (test_helpers, tests/support).
function(cellvane_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_helpers GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60)
endfunction()

# cellvane_session_names(VAR)
# The names of the golden sessions (tests/app/sessions/*.session) without their extension,
# sorted and joined by commas, as the session test takes them compiled in: adding or removing
# a session file reconfigures, and the test list follows.
function(cellvane_session_names var)
  file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/app/sessions/*.session)
  set(names "")
  foreach(file ${files})
    get_filename_component(name ${file} NAME_WE)
    list(APPEND names ${name})
  endforeach()
  list(SORT names)
  string(REPLACE ";" "," names "${names}")
  set(${var} "${names}" PARENT_SCOPE)
endfunction()
