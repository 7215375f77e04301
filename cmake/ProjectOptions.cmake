# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra)
add_compile_definitions(
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  REPORTS_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  REPORTS_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  REPORTS_VERSION_PATCH=${PROJECT_VERSION_PATCH})

option(REPORTS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(REPORTS_SANITIZE)
  # Applied to every target, so that tests and their fixtures are checked too.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# One static library per source folder.
#   reports_add_library(<name> SOURCES <files...> DEPS <targets...>)
function(reports_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# A subsystem folder (reports, analytics, olap, graphs, printing): one library of its
# own sources and of every report folder under it, found by the folder structure, so
# that a new report needs no edit here. An empty subsystem is an interface library.
#   reports_add_subsystem(<name> [SOURCES <files...>] DEPS <targets...>)
function(reports_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  file(GLOB report_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.h)
  set(sources ${ARG_SOURCES} ${report_sources})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
