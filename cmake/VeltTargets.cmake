# Each subsystem folder is one static library of the core (no Qt) and, when it has screens,
# one library of its ui/ folder. velt_core and velt_ui gather them, so the build keeps Qt out
# of the core and a test links only the subsystems it exercises. A library's DEPENDS are the
# project libraries its folder may include; scripts/check-layers.sh holds them to the layers.

# velt_core_module(name folder DEPENDS other-core-libs... LIBS external-libs...)
function(velt_core_module name folder)
  cmake_parse_arguments(M "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPENDS} ${M_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPENDS} ${M_LIBS})
endfunction()

# velt_gui_module(name folder DEPENDS ...): drawing on QtGui alone (no widgets), so that the
# command line can write documents.
function(velt_gui_module name folder)
  cmake_parse_arguments(M "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPENDS} ${M_LIBS} Qt6::Gui)
endfunction()

# velt_ui_module(name folder DEPENDS ...)
function(velt_ui_module name folder)
  cmake_parse_arguments(M "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPENDS} ${M_LIBS} Qt6::Widgets Qt6::PrintSupport)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPENDS} ${M_LIBS} Qt6::Widgets Qt6::PrintSupport)
endfunction()

# The tests and their support are built without the release optimisation: a test spends its time
# in the engines, which keep it, and a test unit compiles at -O0 in a little over half the CPU time
# it takes at -O3. VELT_TESTES_OTIMIZADOS=ON builds the tests as the program is built.
option(VELT_TESTES_OTIMIZADOS "build the tests with the program's optimisation" OFF)
function(velt_teste_sem_otimizacao)
  if(NOT VELT_TESTES_OTIMIZADOS)
    foreach(alvo ${ARGN})
      target_compile_options(${alvo} PRIVATE -O0)
    endforeach()
  endif()
endfunction()

# A test that runs velt02-cli (through VELT_CLI_PATH) is built after it, so that building only
# the test never leaves it running a missing or stale command line.
function(velt_depende_da_cli name)
  foreach(src ${ARGN})
    file(STRINGS ${src} usos REGEX "executaCli|VELT_CLI_PATH")
    if(usos)
      add_dependencies(${name} velt02-cli)
      return()
    endif()
  endforeach()
endfunction()

# velt_gtest(name folder LIBS ...): every *_test.cpp of a folder in one GoogleTest executable.
function(velt_gtest name folder)
  cmake_parse_arguments(M "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  velt_teste_sem_otimizacao(${name})
  target_link_libraries(${name} PRIVATE ${M_LIBS} velt_testsupport GTest::gtest_main)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  velt_depende_da_cli(${name} ${srcs} ${headers})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
endfunction()

# velt_qtest(folder LIBS ...): every *Test.cpp of a folder is its own Qt Test executable.
function(velt_qtest folder)
  cmake_parse_arguments(M "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${folder}/*Test.cpp)
  foreach(src ${srcs})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${stem} ${src})
    velt_teste_sem_otimizacao(${stem})
    set_target_properties(${stem} PROPERTIES AUTOMOC ON)
    target_link_libraries(${stem} PRIVATE ${M_LIBS} velt_testsupport_ui Qt6::Test)
    velt_depende_da_cli(${stem} ${src})
    add_test(NAME ${stem} COMMAND ${stem})
    set_tests_properties(${stem} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
  endforeach()
endfunction()
