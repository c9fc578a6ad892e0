# Shared helpers: sources are found by folder so that adding a file needs no list edit.

# orvane_sources(<out-var> <folder>...): every .cpp under the folders (relative to the source root).
function(orvane_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# orvane_test_suite(<name> <folder> <label> <libs>...): one test binary for a folder of *_test.cpp files.
function(orvane_test_suite name dir label)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT found)
    return()
  endif()
  add_executable(${name} ${found} ${PROJECT_SOURCE_DIR}/tests/lsan_suppressions.cpp ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
  target_compile_definitions(${name} PRIVATE ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Listing the tests runs the binary when ctest starts; a loaded machine may take longer than the
  # default 5 s to start a sanitized one.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${label}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
